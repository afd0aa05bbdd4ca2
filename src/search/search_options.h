#pragma once

#include <cstddef>
#include <memory>

#include "index/companion_requests.h"
#include "messages/messages.h"
#include "search/name_pattern.h"
#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// What the companion's command line asks of a search beyond the window's boxes. The window
// asks none of it: a search without these options behaves as the window's does.
struct SearchOptions {
  // Show at most this many results (0: all); the completion message counts those shown.
  std::size_t limit = 0;
  // Show no result, only their number (CompanionRequests::results_counted), and no completion
  // message.
  bool count_only = false;
  // --regex: the query is this pattern, matched against the lower-case form of each name,
  // paragraph or cell instead of being looked for in it.
  std::shared_ptr<const NamePattern> pattern;
};

// The options of the running search: the companion's, or none in the window.
inline const SearchOptions& search_options_of(const AppState& state) {
  static const SearchOptions none;
  if (state.companion == nullptr || state.companion->search == nullptr) return none;
  return *state.companion->search;
}

// How many of `found` results a search shows under `options`.
inline std::size_t results_shown(const SearchOptions& options, std::size_t found) {
  return options.limit != 0 && found > options.limit ? options.limit : found;
}

// The end of a search that showed `k` results, its not-found message already given: the
// completion message, or with count_only the number for the companion to print.
inline Outcome finish_search(AppState& state, Ui& ui, std::size_t k) {
  if (search_options_of(state).count_only) state.companion->results_counted = k;
  if (k == 0) return Outcome::failed;
  if (!search_options_of(state).count_only) {
    ui.show_dialog(completion_message(k), dialog_x, dialog_y);
  }
  return Outcome::completed;
}

}  // namespace chazhao
