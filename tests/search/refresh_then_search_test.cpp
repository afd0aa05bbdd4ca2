#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "index/refresh.h"
#include "messages/messages.h"
#include "platform/path_text.h"
#include "results/result_actions.h"
#include "search/search_commands.h"
#include "support/drive_map.h"
#include "support/recording_ui.h"
#include "support/working_directory.h"
#include "ui/app_state.h"

namespace chazhao::testing {
namespace {

// From real folders through the refresh to the result lines: the searches meet the path shapes
// that the walk records (roots, folders under a root, deeper folders).
TEST(RefreshThenSearch, ResultLinesCarryThePathShapesOfTheIndex) {
  if (!drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  ScratchFolder trees;
  trees.file("c/setup.exe");
  trees.file("c/Windows/win.ini");
  trees.file("c/Windows/System32/calc.exe");
  trees.file("c/Users/Cat.JPG");
  trees.file("d/x/cat.png");
  DriveMap map;
  map.add('c', trees.path / "c");
  map.add('d', trees.path / "d");
  WorkingDirectory working_directory;

  AppState state;
  RecordingUi refresh;
  refresh.ticked = {"C:/", "D:/"};
  ASSERT_EQ(program1(state, refresh), Outcome::completed);
  ASSERT_EQ(state.panll, (std::vector<std::string>{"C:/", "D:/"}));

  struct Case {
    Outcome (*search)(AppState&, Ui&);
    std::vector<std::string> ticked;
    std::string query;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {program8, {"C:/"}, "", {"C://setup.exe", "C:/Windows\\System32/calc.exe"}},
      {program2, {"C:/"}, "sys", {"C:/Windows/System32"}},
      {program2, {"C:/"}, "win", {"C://Windows"}},
      {program4, {"C:/", "D:/"}, "cat", {"C:/Users/Cat.JPG", "D:/x/cat.png"}},
      {program4, {"D:/"}, "", {"D:/x/cat.png"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    RecordingUi ui;
    ui.ticked = cases[i].ticked;
    ui.query = cases[i].query;
    EXPECT_EQ(cases[i].search(state, ui), Outcome::completed) << i;
    EXPECT_EQ(ui.link_lines, cases[i].links) << i;
  }

  // The search within results narrows the lines of the last search by name.
  RecordingUi ui;
  ui.ticked = {"C:/", "D:/"};
  ui.query = "";
  ASSERT_EQ(program4(state, ui), Outcome::completed);
  ui.query = "png";
  EXPECT_EQ(program11(state, ui), Outcome::completed);
  EXPECT_EQ(ui.link_lines.back(), "D:/x/cat.png");
  EXPECT_EQ(ui.results, "D:/x/cat.png\n");
}

// A control byte in a name (a line break, an escape) is stored mapped, as Windows would never
// let it stand: each result is one line, and a click on it opens the very file it names, not
// another whose name is a piece of it. Names otherwise ASCII and otherwise not take different
// paths through the listing; both are held here.
TEST(RefreshThenSearch, ControlBytesInNamesStayOneLineThatOpensItsFile) {
  if (!drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  ScratchFolder trees;
  std::vector<std::string> raw_names = {"a", "b"};
  for (int byte = 0x01; byte <= 0x1F; ++byte) {
    raw_names.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
    raw_names.push_back("\xC3\xA9" + std::string(1, static_cast<char>(byte)) + "b");
  }
  for (const std::string& name : raw_names) trees.file("c/" + name);
  DriveMap map;
  map.add('c', trees.path / "c");
  WorkingDirectory working_directory;
  AppState state;
  std::vector<std::filesystem::path> opened;
  state.open_path = [&](const std::filesystem::path& path) { opened.push_back(path); };
  RecordingUi refresh;
  refresh.ticked = {"C:/"};
  ASSERT_EQ(program1(state, refresh), Outcome::completed);

  RecordingUi ui;
  ui.ticked = {"C:/"};
  ui.query = "";
  ASSERT_EQ(program3(state, ui), Outcome::completed);
  ASSERT_EQ(ui.link_lines.size(), raw_names.size());
  EXPECT_EQ(ui.dialog_texts().back(), completion_message(raw_names.size()));
  for (const std::string& line : ui.link_lines) {
    EXPECT_EQ(std::count_if(line.begin(), line.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              0)
        << line;
    opened.clear();
    open1(state, ui, line);
    ASSERT_EQ(opened.size(), 1u) << line;
    const std::string shown = line.substr(std::string("C://").size());
    // The file opened is the one whose mapped name the line shows.
    const std::filesystem::path expected = trees.path / "c" / bytes_from_name(shown);
    EXPECT_TRUE(std::filesystem::equivalent(opened[0], expected)) << line;
    EXPECT_EQ(opened[0].filename().string(), bytes_from_name(shown)) << line;
  }
}

}  // namespace
}  // namespace chazhao::testing
