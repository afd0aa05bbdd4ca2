/*
 * Searches the index for names by the text in the format box, combined with the pattern from the
 * search options. The scan runs as a callback handed to run_preamble, and its matches are then
 * counted or written out.
 */
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "search/name_scan.h"
#include "search/preamble.h"
#include "search/search_commands.h"
#include "search/search_options.h"
#include "search/text_match.h"

namespace chazhao {

namespace {

// The format box's prompt: a box still showing it holds no format.
constexpr std::string_view format_prompt = "输入查找格式";

}  // namespace

Outcome program10(AppState& state, Ui& ui) {
  ui.clear_results();
  const std::string jpgg = ui.format_text();
  // Tested before the text is judged, so a lost window is not reported as a missing format.
  if (ui.window_lost()) return Outcome::window_lost;
  if (jpgg.empty() || jpgg == format_prompt) {
    tanchaung(ui, 7);
    return Outcome::failed;
  }

  const SearchOptions& options = search_options_of(state);
  // Declared outside the callback that fills it, because the matches are used after run_preamble
  // returns.
  std::optional<NameScanFound> found;
  const auto read = [&](const Preamble& preamble, RootTally* tally) {
    found = scan_index_names(index_file_path(), preamble,
                             {.extension_part = jpgg, .pattern = options.pattern.get()}, tally);
    return found.has_value();
  };
  if (!run_preamble(state, ui, dialog_x, read, /*clear=*/false)) return failed_or_lost(ui);

  const std::size_t k = options.count_only ? results_shown(options, found->count)
                                           : write_found(*found, ui, options.limit);
  if (ui.window_lost()) return Outcome::window_lost;

  // No match is still a completed search: the message is shown and finish_search runs with zero.
  if (k == 0) tanchaung(ui, 5);
  return finish_search(state, ui, k);
}

}  // namespace chazhao
