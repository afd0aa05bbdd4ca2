#include "search/preamble.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "search/search_fixture.h"

namespace chazhao::testing {
namespace {

TEST(InScope, ComparesTheFirstThreeCharactersWithTheTickedRoots) {
  struct Case {
    std::string dirpath;
    std::vector<std::string> p;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"C:/", {"C:/"}, true},
      {"D:/x", {"C:/"}, false},
      {"C:/Windows", {"C:/"}, true},
      {"C:/Windows\\System32", {"D:/", "C:/"}, true},
      {"C:/", {}, false},
      {"C:", {"C:/"}, false},
      {"c:/", {"C:/"}, false},
      // Characters, not bytes: the first three of "é:/x" are "é:/".
      {"é:/x", {"é:/"}, true},
      {"盘:/目录", {"盘:/"}, true},
      {"盘:/目录", {"盘:"}, false},
      // A continuation byte after three plain ones still belongs to the third character.
      {"C:/\x80x", {"C:/"}, false},
      {"C:/\x80x", {"C:/\x80"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_scope(c.dirpath, c.p), c.expected) << c.dirpath;
  }
}

// One record under C:/ holding a name of every category, so that the search that ran can be
// told from the lines it listed.
std::vector<DirectoryRecord> one_of_each() {
  return {{"C:/",
           {"cat_dir"},
           {"cat.jpg", "cat.mp4", "cat.exe", "cat.zip", "cat.doc", "cat.xlsx", "cat.txt"}}};
}

TEST_F(SearchTest, SearchCommandRunsTheSearchOfTheChosenCategory) {
  struct Case {
    std::string value;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"1", {"C://cat_dir"}},
      {"2",
       {"C://cat.jpg", "C://cat.mp4", "C://cat.exe", "C://cat.zip", "C://cat.doc", "C://cat.xlsx",
        "C://cat.txt"}},
      {"3", {"C://cat.jpg"}},
      {"4", {"C://cat.mp4"}},
      {"7", {"C://cat.exe"}},
      {"8", {"C://cat.zip"}},
      {"9", {"C://cat.doc"}},
      {"10", {"C://cat.xlsx"}},
  };
  write_test_index(one_of_each());
  state.panll = {"C:/"};
  for (const auto& c : cases) {
    RecordingUi run;
    run.ticked = {"C:/"};
    run.query = "cat";
    run.category = c.value;
    EXPECT_EQ(program0(state, run), Outcome::completed) << c.value;
    EXPECT_EQ(run.link_lines, c.links) << c.value;
    EXPECT_EQ(run.dialog_texts(), std::vector<std::string>{completion_message(c.links.size())})
        << c.value;
  }
  // "5" and "6" run the content searches, which find no .docx or .xlsx file here: no name
  // search runs in their place.
  for (const std::string value : {"5", "6"}) {
    RecordingUi run;
    run.ticked = {"C:/"};
    run.query = "cat";
    run.category = value;
    EXPECT_EQ(program0(state, run), Outcome::failed) << value;
    EXPECT_TRUE(run.link_lines.empty()) << value;
    EXPECT_EQ(run.dialog_texts(), std::vector<std::string>{std::string(wing[5])}) << value;
  }
}

TEST_F(SearchTest, SearchCommandWithoutACategoryShowsMessage7AndLeavesTheAreaAlone) {
  write_test_index(one_of_each());
  state.panll = {"C:/"};
  for (const std::string value : {"", "0", "11", " 1", "1 ", "01", "查找文件"}) {
    for (const std::vector<std::string>& ticked :
         {std::vector<std::string>{}, std::vector<std::string>{"C:/"}}) {
      RecordingUi run;
      run.ticked = ticked;
      run.query = "";
      run.category = value;
      run.results = "earlier line\n";
      EXPECT_EQ(program0(state, run), Outcome::failed) << value;
      EXPECT_EQ(run.dialogs, (std::vector<RecordedDialog>{{std::string(wing[7]), 870, 500}}))
          << value;
      EXPECT_EQ(run.results, "earlier line\n") << value;
    }
  }
}

// The dialogs a search shows before it gets to the index, in order.
TEST_F(SearchTest, PreambleShowsTheCoverageWarningThenMessage3Or4) {
  struct Case {
    std::string name;
    std::string category;
    std::vector<std::string> ticked;
    std::vector<std::string> panll;
    std::vector<RecordedDialog> dialogs;
  };
  const std::string message3(wing[3]);
  const std::string message4(wing[4]);
  const std::vector<Case> cases = {
      {"nothing ticked", "2", {}, {"C:/"}, {{message3, 870, 500}}},
      {"nothing ticked, nothing covered", "2", {}, {}, {{message3, 870, 500}}},
      {"covered, no index", "2", {"C:/"}, {"C:/"}, {{message4, 870, 500}}},
      {"uncovered, no index",
       "2",
       {"C:/", "D:/"},
       {"C:/"},
       {{"目录内没有['D:/']盘", 870, 500}, {message4, 870, 500}}},
      {"video search warns further left",
       "4",
       {"D:/"},
       {"C:/"},
       {{"目录内没有['D:/']盘", 750, 500}, {message4, 870, 500}}},
      {"two uncovered, in ticked order",
       "3",
       {"C:/", "D:/", "E:/"},
       {"D:/", "D:/"},
       {{"目录内没有['C:/', 'E:/']盘", 870, 500}, {message4, 870, 500}}},
  };
  for (const auto& c : cases) {
    state.panll = c.panll;
    RecordingUi run;
    run.category = c.category;
    run.ticked = c.ticked;
    run.results = "earlier line\n";
    EXPECT_EQ(program0(state, run), Outcome::failed) << c.name;
    EXPECT_EQ(run.dialogs, c.dialogs) << c.name;
    EXPECT_EQ(run.results, "") << c.name;
  }
}

TEST_F(SearchTest, CoverageWarningPositionOfEveryNameSearch) {
  struct Case {
    Outcome (*search)(AppState&, Ui&);
    int x;
  };
  const std::vector<Case> cases = {{program2, 870},  {program3, 870}, {program4, 870},
                                   {program5, 750},  {program8, 870}, {program9, 870},
                                   {program12, 870}, {program13, 870}};
  write_test_index(one_of_each());
  state.panll = {"C:/"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    RecordingUi run;
    run.ticked = {"C:/", "D:/"};
    run.query = "cat";
    EXPECT_EQ(cases[i].search(state, run), Outcome::completed) << i;
    ASSERT_EQ(run.dialogs.size(), 2u) << i;
    EXPECT_EQ(run.dialogs[0], (RecordedDialog{"目录内没有['D:/']盘", cases[i].x, 500})) << i;
  }
}

TEST_F(SearchTest, TheWarningKeepsAnUncoveredDriveInTheSearch) {
  // panll may lag behind the index (another copy of the program refreshed it): a ticked drive
  // is searched whatever the warning said.
  write_test_index({{"C:/", {}, {"a.jpg"}}, {"D:/x", {}, {"b.jpg"}}});
  state.panll = {"C:/"};
  ui.ticked = {"C:/", "D:/"};
  ui.query = "";
  EXPECT_EQ(program4(state, ui), Outcome::completed);
  EXPECT_EQ(ui.link_lines, (std::vector<std::string>{"C://a.jpg", "D:/x/b.jpg"}));
  EXPECT_EQ(ui.dialog_texts(),
            (std::vector<std::string>{"目录内没有['D:/']盘", completion_message(2)}));
}

TEST_F(SearchTest, AnIndexThatCannotBeReadIsNoIndex) {
  state.panll = {"C:/"};
  const std::vector<RecordedDialog> message4 = {{std::string(wing[4]), 870, 500}};

  write_test_index(one_of_each());
  ui.ticked = {"C:/"};
  ui.query = "cat";
  EXPECT_EQ(program3(state, ui), Outcome::completed);

  // Deleted since start-up.
  std::filesystem::remove(index_path());
  ui.dialogs.clear();
  EXPECT_EQ(program3(state, ui), Outcome::failed);
  EXPECT_EQ(ui.dialogs, message4);
  EXPECT_EQ(ui.results, "");

  for (const std::string_view bytes : {std::string_view(""), std::string_view("not an index\n")}) {
    write_raw_index(bytes);
    ui.dialogs.clear();
    EXPECT_EQ(program3(state, ui), Outcome::failed);
    EXPECT_EQ(ui.dialogs, message4);
  }

  // A folder of that name cannot be opened as a file.
  std::filesystem::remove(index_path());
  std::filesystem::create_directory(index_path());
  ui.dialogs.clear();
  EXPECT_EQ(program3(state, ui), Outcome::failed);
  EXPECT_EQ(ui.dialogs, message4);
}

TEST_F(SearchTest, PreambleHandsOverTheTickedDrivesAndTheQueryAsTheyStand) {
  write_test_index(one_of_each());
  state.panll = {"C:/", "D:/"};
  ui.ticked = {"D:/", "C:/"};
  ui.query = " Cat\n";
  ui.results = "earlier line\n";
  std::vector<Preamble> read_with;
  const auto read = [&](const Preamble& found, RootTally*) {
    read_with.push_back(found);
    return true;
  };
  const std::optional<Preamble> preamble = run_preamble(state, ui, 870, read);
  ASSERT_TRUE(preamble.has_value());
  EXPECT_EQ(preamble->p, (std::vector<std::string>{"D:/", "C:/"}));
  EXPECT_EQ(preamble->words, " Cat\n");
  ASSERT_EQ(read_with.size(), 1u);
  EXPECT_EQ(read_with[0].p, preamble->p);
  EXPECT_EQ(read_with[0].words, preamble->words);
  EXPECT_TRUE(ui.dialogs.empty());
  EXPECT_EQ(ui.results, "");

  // The format search has cleared the area itself and asks the preamble to leave it.
  ui.results = "kept\n";
  ASSERT_TRUE(run_preamble(state, ui, 870, read, /*clear=*/false).has_value());
  EXPECT_EQ(ui.results, "kept\n");

  // No index: message 4, and no preamble.
  EXPECT_FALSE(
      run_preamble(state, ui, 870, [](const Preamble&, RootTally*) { return false; }).has_value());
  EXPECT_EQ(ui.dialog_texts().back(), std::string(wing[4]));
}

}  // namespace
}  // namespace chazhao::testing
