#include "index/startup_report.h"

#include <string_view>

#include "index/index_file.h"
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
    if (ui.window_closed()) return Outcome::window_closed;
    ++pande;
    const auto entry = path_from_text(name);
    const std::string creation_date = modification_time_text(entry).value_or("");
    // An entry that is no index (a folder of that name, a damaged file) still gets its
    // report, holding what earlier files gave; start-up goes on.
    // The companion runs this report silently before its command, which may be this report
    // again: the file the searches read is then read once.
    // Only the paths count here; the names too when a search follows that takes this read.
    const IndexRead what =
        state.kept_index.enabled ? state.kept_index.wanted : IndexRead::paths_only;
    std::optional<LoadedIndex> index = name == index_file_name
                                           ? read_index_reusing(entry, state.kept_index, what)
                                           : read_index(entry, IndexRead::paths_only);
    if (index) {
      const char* bytes = index->bytes.data();
      for (const std::string& drive : state.drives) {
        // The slots hold each path's length: most records are told apart without their bytes.
        for (const IndexPart& part : index->parts) {
          for (const RecordSlots& slot : part.slots) {
            if (slot.dirpath_length == drive.size() && slot.dirpath(bytes) == drive)
              state.panll.push_back(drive);
          }
        }
      }
    }
    if (name == index_file_name) keep_index(state.kept_index, std::move(index));
    ui.show_dialog(index_report(creation_date, state.panll), dialog_x, dialog_y);
  }
  // The window keeps nothing for its searches: each reads the index file anew.
  if (!state.kept_index.enabled) state.kept_index.index.reset();
  if (pande == 0) {
    tanchaung(ui, 6);
    return Outcome::failed;
  }
  return Outcome::completed;
}

}  // namespace chazhao
