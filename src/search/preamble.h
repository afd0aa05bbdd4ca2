#pragma once

#include <optional>
#include <string>
#include <vector>

#include "index/directory_record.h"
#include "index/index_file.h"
#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// What every search over the index starts from.
struct Preamble {
  std::vector<std::string> p;  // the selected drives when the command started
  std::string words;           // the query, exactly as it stands
  LoadedIndex loaded_directories;
};

// Clears the results area (unless `clear` is false, for the format search which has already
// done so), shows the coverage warning at (warning_x, 500) when a ticked drive is not in
// panll, then message 3 (nothing ticked) or message 4 (no index) and nullopt; otherwise the
// state the search needs.
std::optional<Preamble> run_preamble(AppState& state, Ui& ui, int warning_x, bool clear = true);

// True when the first three characters of the record's dirpath equal one of the roots in p.
bool in_scope(const RecordView& record, const std::vector<std::string>& p);
bool in_scope(std::string_view dirpath, const std::vector<std::string>& p);

}  // namespace chazhao
