#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/companion_requests.h"
#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// What every search over the index starts from.
struct Preamble {
  std::vector<std::string> p;  // the selected drives when the command started
  std::string words;           // the query, exactly as it stands
  NameMatching matching = {};  // how a name search tests names against it
};

struct RootTally;

// Reads the index file for the search in one pass, with what the preamble found; false when
// the file is no index. With a tally, the same pass adds to it the drive roots the file holds.
using ReadIndex = std::function<bool(const Preamble&, RootTally*)>;

// Clears the results area (unless `clear` is false, for the format search which has already
// done so), shows the coverage warning at (warning_x, 500) when a ticked drive is not in
// panll, then message 3 (nothing ticked) or, once `read` found no index, message 4, and
// nullopt; otherwise the state the search needs, its index already read by `read`. Where the
// state says so (the companion), the read comes first and counts the index's own covered
// drives into panll, once: what the dialogs say and their order stay the same.
std::optional<Preamble> run_preamble(AppState& state, Ui& ui, int warning_x, const ReadIndex& read,
                                     bool clear = true);

// The index file the searches read, in the working directory.
std::filesystem::path index_file_path();

// True when the first three characters of the record's dirpath equal one of the roots in p.
bool in_scope(std::string_view dirpath, const std::vector<std::string>& p);

}  // namespace chazhao
