#include "index/startup_report.h"

#include <string_view>

#include "index/companion_requests.h"
#include "index/index_file.h"
#include "index/index_pass.h"
#include "index/root_tally.h"
#include "messages/messages.h"
#include "platform/file_system.h"
#include "platform/path_text.h"

namespace chazhao {

Outcome startup_report(AppState& state, Ui& ui) {
  state.panll.clear();
  int pande = 0;
  const auto names = working_directory_names();
  for (const std::string& name : names.value_or(std::vector<std::string>{})) {
    if (name.find(index_file_name) == std::string::npos) continue;
    if (state.companion != nullptr && state.companion->index_roots_in_search_read &&
        name == index_file_name) {
      continue;
    }
    if (ui.window_lost()) return Outcome::window_lost;
    ++pande;
    const auto entry = path_from_text(name);
    const std::string creation_date = modification_time_text(entry).value_or("");
    // An entry that is no index (a folder of that name, a damaged file) still gets its
    // report, holding what earlier files gave; start-up goes on.
    const auto pass = read_index_pass<RootCounter>(
        entry, [&state](bool) { return RootCounter{RootTally(state.drives)}; });
    RootTally tally(state.drives);
    for (const RootCounter& counter : pass.visitors) tally.add(counter.tally);
    tally.append_to(state.panll);
    ui.show_dialog(index_report(creation_date, state.panll), dialog_x, dialog_y);
  }
  if (pande == 0) {
    tanchaung(ui, 6);
    return Outcome::failed;
  }
  return Outcome::completed;
}

}  // namespace chazhao
