#include "index/startup_report.h"

#include <string_view>

#include "index/index_file.h"
#include "index/index_pass.h"
#include "messages/messages.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

namespace chazhao {

namespace {

// How many records of a stretch have each present drive's root as their path.
struct RootCounter {
  const std::vector<std::string>* drives;
  std::vector<std::size_t> counts;

  void begin_record(std::string_view dirpath) {
    // A root is a few bytes: nearly every path is passed by at its length.
    if (dirpath.size() > 4) return;
    for (std::size_t d = 0; d < drives->size(); ++d) {
      if ((*drives)[d] == dirpath) ++counts[d];
    }
  }
  void folder_names_end() {}
  void name(std::string_view, bool) {}
  std::size_t later_name() { return 0; }
  void settle(std::size_t, std::string_view) {}
};

}  // namespace

Outcome startup_report(AppState& state, Ui& ui) {
  state.panll.clear();
  int pande = 0;
  const auto names = working_directory_names();
  for (const std::string& name : names.value_or(std::vector<std::string>{})) {
    if (name.find(index_file_name) == std::string::npos) continue;
    if (ui.window_closed()) return Outcome::window_closed;
    ++pande;
    const auto entry = path_from_text(name);
    const std::string creation_date = modification_time_text(entry).value_or("");
    // An entry that is no index (a folder of that name, a damaged file) still gets its
    // report, holding what earlier files gave; start-up goes on.
    const auto pass = read_index_pass<RootCounter>(entry, [&state](bool) {
      return RootCounter{&state.drives, std::vector<std::size_t>(state.drives.size(), 0)};
    });
    // For each drive in letter order, once for each record that is its root.
    for (std::size_t d = 0; d < state.drives.size(); ++d) {
      for (const RootCounter& counter : pass.visitors) {
        for (std::size_t i = 0; i < counter.counts[d]; ++i) state.panll.push_back(state.drives[d]);
      }
    }
    ui.show_dialog(index_report(creation_date, state.panll), dialog_x, dialog_y);
  }
  if (pande == 0) {
    tanchaung(ui, 6);
    return Outcome::failed;
  }
  return Outcome::completed;
}

}  // namespace chazhao
