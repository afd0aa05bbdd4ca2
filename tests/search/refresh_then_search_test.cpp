#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/commands.h"
#include "messages/messages.h"
#include "search/commands.h"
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

}  // namespace
}  // namespace chazhao::testing
