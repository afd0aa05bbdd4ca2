// A window can close under a command at any of its calls, or refuse one (a Tcl call that
// failed): from that call on, the command changes nothing outside the window. These run the
// refresh and a content search once per call they make, with the window closing at that call.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "content_search_fixture.h"
#include "index/refresh.h"
#include "index/startup_report.h"
#include "platform/file_io.h"
#include "platform/office/office_files.h"
#include "platform/path_text.h"
#include "search/search_commands.h"

namespace chazhao {

// What a command can change outside the window: the files of the working directory (the index
// file, temporary files of a refresh) and the application state.
struct World {
  std::map<std::string, std::string> files;  // name -> bytes
  std::vector<std::string> panll;
  bool operator==(const World&) const = default;
};

std::ostream& operator<<(std::ostream& out, const World& world) {
  out << "files:";
  for (const auto& [name, bytes] : world.files) out << " " << name << " (" << bytes.size() << ")";
  out << "; panll:";
  for (const auto& drive : world.panll) out << " " << drive;
  return out;
}

void PrintTo(Outcome outcome, std::ostream* out) {
  constexpr const char* names[] = {"completed", "failed", "window_lost"};
  *out << names[static_cast<int>(outcome)];
}

namespace testing {
namespace {

namespace fs = std::filesystem;

class ClosedWindow : public ContentSearchTest {
 protected:
  World world() const {
    World now;
    for (const auto& entry : fs::directory_iterator(".")) {
      now.files[entry.path().filename().string()] = read_whole_file(entry.path());
    }
    now.panll = state.panll;
    return now;
  }

  // Runs the command once with a window that stays open, noting the world at each of its
  // calls; then once for each call n, from the same start, with a window that closes at call
  // n. The world must end as it stood when call n was made, and the command must say that
  // the window closed, unless call n was its last.
  void close_at_each_call(const std::function<void()>& start, Outcome (*command)(AppState&, Ui&)) {
    start();
    std::vector<World> at_call;
    ui.on_call = [&] { at_call.push_back(world()); };
    const Outcome open_outcome = command(state, ui);
    const int calls = ui.calls;
    ASSERT_GE(calls, 2);
    ASSERT_NE(world(), at_call.front()) << "the command changes nothing: nothing to check";

    for (int n = 1; n <= calls; ++n) {
      start();
      ui.close_at_call = n;
      const Outcome outcome = command(state, ui);
      EXPECT_EQ(world(), at_call[static_cast<std::size_t>(n - 1)]) << "closed at call " << n;
      EXPECT_EQ(outcome, n < calls ? Outcome::window_lost : open_outcome) << "closed at call " << n;
    }
  }

  void put_documents() {
    put("a.docx", docx_of("<w:p><w:r><w:t>hit one</w:t></w:r></w:p>"));
    put("sub/b.docx", docx_of("<w:p><w:r><w:t>hit two</w:t></w:r></w:p>"));
  }
};

TEST_F(ClosedWindow, RefreshChangesNothingOutsideTheWindowFromTheClosingCallOn) {
  put_documents();
  add_drive('d');
  const std::string stale = std::string(temporary_file_prefix) + "4242-0-17-0";
  close_at_each_call(
      [&] {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        write_test_index({{"C:/", {}, {"former.txt"}}});
        std::ofstream(stale, std::ios::binary) << "half an index";
        fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
        state = AppState{};
        state.drives = {"C:/", "D:/"};
        state.panll = {"Q:/"};
        ui = RecordingUi{};
        ui.ticked = {"C:/", "D:/"};
      },
      program1);
}

// Every other command of the window, on a small tree with an index that finds something for
// each: from the closing call on, the command changes nothing outside the window and says
// that the window closed. The searches change nothing outside the window even when it stays
// open: for those this holds that they notice the closing and end there, never as if they
// had run to the end.
struct CommandCase {
  const char* name;
  Outcome (*command)(AppState&, Ui&);
  std::string category;  // the chosen radio button's value, for program0
  std::string query;
  std::string format;
};

TEST_F(ClosedWindow, EveryCommandEndsAtTheClosingCall) {
  put_documents();
  WorkbookSpec workbook;
  workbook.sheets = {
      {"Sheet1", "worksheets/sheet1.xml",
       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>hit three</t></is></c></row>"}};
  put("sheet.xlsx", xlsx_of(workbook));
  const std::vector<CommandCase> cases = {
      {"start-up report", startup_report, "", "", ""},
      {"search of the chosen category", program0, "2", "hit", ""},
      {"folders", program2, "", "sub", ""},
      {"files", program3, "", "hit", ""},
      {"pictures", program4, "", "hit", ""},
      {"videos", program5, "", "hit", ""},
      {"document contents", program6, "", "hit", ""},
      {"workbook contents", program7, "", "hit", ""},
      {"executables", program8, "", "hit", ""},
      {"archives", program9, "", "hit", ""},
      {"format", program10, "", "a", "docx"},
      {"within the results", program11, "", "hit", ""},
      {"documents", program12, "", "a", ""},
      {"spreadsheets", program13, "", "sheet", ""},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = [&] {
      for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
      write_test_index(
          {{"C:/",
            {"sub"},
            {"a.docx", "hit.jpg", "hit.mp4", "hit.exe", "hit.zip", "sheet.xlsx", "hit.txt"}},
           {"C:/sub", {}, {"b.docx"}}});
      state = AppState{};
      state.drives = {"C:/"};
      state.panll = c.command == startup_report ? std::vector<std::string>{}
                                                : std::vector<std::string>{"C:/"};
      ui = RecordingUi{};
      ui.ticked = {"C:/"};
      ui.category = c.category;
      if (!c.query.empty()) ui.query = c.query;
      if (!c.format.empty()) ui.format = c.format;
      if (c.command == program11) ui.results = "C:/hit.txt\nC:/a.docx\n";
    };
    start();
    std::vector<World> at_call;
    ui.on_call = [&] { at_call.push_back(world()); };
    const Outcome open_outcome = c.command(state, ui);
    ASSERT_EQ(open_outcome, Outcome::completed) << "the command finds nothing here";
    const int calls = ui.calls;
    ASSERT_GE(calls, 1);
    for (int n = 1; n <= calls; ++n) {
      start();
      ui.close_at_call = n;
      const Outcome outcome = c.command(state, ui);
      EXPECT_EQ(world(), at_call[static_cast<std::size_t>(n - 1)]) << "closed at call " << n;
      EXPECT_EQ(outcome, n < calls ? Outcome::window_lost : open_outcome) << "closed at call " << n;
    }
  }
}

}  // namespace
}  // namespace testing
}  // namespace chazhao

#endif  // _WIN32
