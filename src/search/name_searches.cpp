/*
 * Runs the searches by name: each entry point passes its constant row to one shared function,
 * which reads the index once, writes the lines found or only counts them, and reports an empty
 * result. The row decides which names are kept, where the coverage warning stands and which
 * message says that nothing was found. The typed query reaches the scan through the preamble, and
 * a pattern from the search options is added to a copy of the row.
 */
#include <array>
#include <span>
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

// What sets the eight name searches apart; the scan itself is one and the same. A row names
// only where it differs from a search of all file names.
struct NameSearch {
  NameScan scan = {};            // which names it keeps
  bool plain_not_found = false;  // "未找到内容" at (750, 500) instead of message 5
  int warning_x = dialog_x;      // where the coverage warning stands
};

// Written in lower case with the dot, because a name's lower-cased extension must equal an entry
// whole: ".jpg" does not cover "a.jpeg", so both spellings are listed.
constexpr std::array<std::string_view, 5> picture_extensions = {".jpg", ".png", ".gif", ".bmp",
                                                                ".jpeg"};
constexpr std::array<std::string_view, 5> video_extensions = {".mp4", ".avi", ".mov", ".flv",
                                                              ".wmv"};
constexpr std::array<std::string_view, 1> executable_extensions = {".exe"};
constexpr std::array<std::string_view, 2> archive_extensions = {".rar", ".zip"};
constexpr std::array<std::string_view, 2> document_extensions = {".docx", ".doc"};
constexpr std::array<std::string_view, 1> spreadsheet_extensions = {".xlsx"};

// The rows hold only spans of the arrays above, so those arrays must last as long as the rows do.
constexpr NameSearch folders{.scan = {.folder_names = true}};
constexpr NameSearch files{};
constexpr NameSearch pictures{.scan = {.extensions = picture_extensions}};
constexpr NameSearch videos{.scan = {.extensions = video_extensions}, .warning_x = video_dialog_x};
constexpr NameSearch executables{.scan = {.extensions = executable_extensions}};
constexpr NameSearch archives{.scan = {.extensions = archive_extensions}};
constexpr NameSearch documents{.scan = {.extensions = document_extensions},
                               .plain_not_found = true};
constexpr NameSearch spreadsheets{.scan = {.extensions = spreadsheet_extensions},
                                  .plain_not_found = true};

Outcome run_name_search(AppState& state, Ui& ui, const NameSearch& search) {
  const SearchOptions& options = search_options_of(state);
  // A copy, since the rows are constants shared by every run while the pattern belongs to this
  // one; a null pattern leaves the typed query in force.
  NameScan scan = search.scan;
  scan.pattern = options.pattern.get();
  std::optional<NameScanFound> found;
  // run_preamble calls this at most once, and a false return makes it give up, so past the check
  // below `found` holds a value.
  const auto read = [&](const Preamble& preamble, RootTally* tally) {
    found = scan_index_names(index_file_path(), preamble, scan, tally);
    return found.has_value();
  };
  if (!run_preamble(state, ui, search.warning_x, read)) return failed_or_lost(ui);

  // With none found nothing is appended.
  const std::size_t k = options.count_only ? results_shown(options, found->count)
                                           : write_found(*found, ui, options.limit);
  if (ui.window_lost()) return Outcome::window_lost;

  // A limit cannot make k zero in write_found: with limit 10 and 3 names found it returns 3, and
  // limit 0 means no limit.
  if (k == 0) {
    if (search.plain_not_found) {
      ui.show_dialog(plain_not_found, plain_not_found_x, dialog_y);
    } else {
      tanchaung(ui, 5);
    }
  }
  return finish_search(state, ui, k);
}

}  // namespace

Outcome program2(AppState& state, Ui& ui) {
  return run_name_search(state, ui, folders);
}
Outcome program3(AppState& state, Ui& ui) {
  return run_name_search(state, ui, files);
}
Outcome program4(AppState& state, Ui& ui) {
  return run_name_search(state, ui, pictures);
}
Outcome program5(AppState& state, Ui& ui) {
  return run_name_search(state, ui, videos);
}
Outcome program8(AppState& state, Ui& ui) {
  return run_name_search(state, ui, executables);
}
Outcome program9(AppState& state, Ui& ui) {
  return run_name_search(state, ui, archives);
}
Outcome program12(AppState& state, Ui& ui) {
  return run_name_search(state, ui, documents);
}
Outcome program13(AppState& state, Ui& ui) {
  return run_name_search(state, ui, spreadsheets);
}

}  // namespace chazhao
