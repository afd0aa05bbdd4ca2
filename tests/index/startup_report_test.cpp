/*
 * Checks the start-up report by building index files, damaged files and folders in a fresh working
 * directory, running startup_report on it and comparing what it showed and stored. make_entry lays
 * out the directory, report builds the expected dialog text, and a RecordingUi captures the
 * dialogs. The drives found are expected in state.panll and in the dialog text alike. The expected
 * texts hold a fixed time, so each test sets the UTC time zone before anything is reported.
 */
#include "index/startup_report.h"

#include <gtest/gtest.h>

#include <fstream>

#include "index/index_file.h"
#include "messages/messages.h"
#include "support/environment.h"
#include "support/recording_ui.h"
#include "support/records/directory_records.h"
#include "support/working_directory.h"

namespace chazhao {
namespace {

using testing::RecordedDialog;
using testing::RecordingUi;
using testing::WorkingDirectory;

// What one entry of the working directory holds.
enum class Holds { index_of_drives, damaged_bytes, folder };

struct Entry {
  std::string name;
  Holds holds;
  std::vector<std::string> roots;  // for an index: the drive roots it has records for
};

// dialogs must hold at least one text, because the outcome check reads its front().
struct ReportCase {
  std::string what;
  std::vector<std::string> present;  // the drives of the machine
  std::vector<Entry> entries;
  std::vector<std::string> dialogs;  // in listing order where order matters not
  std::vector<std::string> panll;
};

// The time 1614834367 that make_entry stamps, written in UTC: midnight of 2021-03-04 is
// 1614816000, and the remaining 18367 seconds are 5 h 6 min 7 s.
constexpr const char* date = "2021-03-04 05:06:07";

// list is the drive list as the dialog prints it, such as "['C:/', 'D:/']", or "[]" when no drive
// was found.
std::string report(const std::string& list) {
  return std::string("目录创建日期") + date + "\n已建立目录" + list;
}

void make_entry(const WorkingDirectory& cwd, const Entry& entry) {
  const auto path = cwd.folder.path / testing::native_path(entry.name);
  if (entry.holds == Holds::folder) {
    cwd.folder.file(entry.name + "/inside");
  } else if (entry.holds == Holds::damaged_bytes) {
    cwd.folder.file(entry.name, "\x80\x04\x5D\x94\x99 not an index");
  } else {
    std::vector<DirectoryRecord> records;
    for (const auto& root : entry.roots) {
      records.push_back({root, {"sub"}, {"a.txt"}});
      records.push_back({root + "sub", {}, {}});  // only bare roots count
    }
    sort_records(records);
    cwd.folder.file(entry.name, encode_index(records));
  }
  // Stamped last, since writing the file, or adding one to the folder, sets a new modification
  // time.
  testing::set_modification_time(path, 1614834367);
}

TEST(StartupReport, ReportsEachIndexFileWithTheDrivesItHolds) {
  testing::use_utc_time_zone();
  const std::string name(index_file_name);
  // The list grows from file to file without dropping duplicates: two files for C: give "['C:/']",
  // then "['C:/', 'C:/']". Names with text before or after the index name still count, while
  // other.pkl does not.
  const std::vector<ReportCase> cases = {
      {"no index file",
       {"C:/"},
       {{"other.pkl", Holds::index_of_drives, {"C:/"}}},
       {std::string(wing[6])},
       {}},
      {"one file for C: and D: on a machine with C:, D:, E:",
       {"C:/", "D:/", "E:/"},
       {{name, Holds::index_of_drives, {"C:/", "D:/"}}},
       {report("['C:/', 'D:/']")},
       {"C:/", "D:/"}},
      {"two files both for C:",
       {"C:/"},
       {{name, Holds::index_of_drives, {"C:/"}}, {"old" + name, Holds::index_of_drives, {"C:/"}}},
       {report("['C:/']"), report("['C:/', 'C:/']")},
       {"C:/", "C:/"}},
      {"an index for a drive not present",
       {"C:/"},
       {{name, Holds::index_of_drives, {"F:/"}}},
       {report("[]")},
       {}},
      {"a folder named like the index", {"C:/"}, {{name, Holds::folder, {}}}, {report("[]")}, {}},
      {"a damaged file", {"C:/"}, {{name + ".bak", Holds::damaged_bytes, {}}}, {report("[]")}, {}},
  };
  for (const auto& c : cases) {
    WorkingDirectory cwd;
    for (const auto& entry : c.entries) make_entry(cwd, entry);
    AppState state;
    state.drives = c.present;
    state.panll = {"Z:/"};  // left from before: the report starts afresh
    RecordingUi ui;
    const Outcome outcome = startup_report(state, ui);
    EXPECT_EQ(ui.dialog_texts(), c.dialogs) << c.what;
    for (const auto& dialog : ui.dialogs) {
      EXPECT_EQ(dialog.x, 870) << c.what;
      EXPECT_EQ(dialog.y, 500) << c.what;
    }
    EXPECT_EQ(state.panll, c.panll) << c.what;
    // Only the case without an index file, whose first dialog is wing[6], expects failure; a
    // damaged file or a folder still completes.
    EXPECT_EQ(outcome, c.dialogs.front() == wing[6] ? Outcome::failed : Outcome::completed)
        << c.what;
    EXPECT_TRUE(ui.results.empty()) << c.what;
  }
}

TEST(StartupReport, EntryThatIsNoIndexKeepsWhatEarlierFilesGave) {
  testing::use_utc_time_zone();
  WorkingDirectory cwd;
  const std::string name(index_file_name);
  make_entry(cwd, {name, Holds::index_of_drives, {"C:/"}});
  make_entry(cwd, {"broken" + name, Holds::damaged_bytes, {}});
  AppState state;
  state.drives = {"C:/"};
  RecordingUi ui;
  EXPECT_EQ(startup_report(state, ui), Outcome::completed);
  // Whichever comes first in the listing, the damaged file adds nothing.
  ASSERT_EQ(ui.dialogs.size(), 2u);
  // Only the last dialog is checked: the first reads "[]" if the damaged file is listed first, and
  // "['C:/']" otherwise.
  EXPECT_EQ(ui.dialogs.back().text, report("['C:/']"));
  EXPECT_EQ(state.panll, std::vector<std::string>{"C:/"});
}

}  // namespace
}  // namespace chazhao
