/*
 * Checks the search within results, which splits the results area at line breaks and keeps the
 * pieces whose lower-case form contains the query. The area is both input and output: the kept
 * pieces are written back to it, so a second run works on what the first one left. The tests cover
 * what is kept, what happens when nothing is, and repeated runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "support/recording_ui.h"
#include "ui/app_state.h"

namespace chazhao::testing {
namespace {

TEST(SearchWithinResults, KeepsThePiecesThatContainTheQueryAsLinkLines) {
  struct Case {
    std::string name;
    std::string area;
    std::string query;
    std::vector<std::string> kept;
  };
  // The text after the last line break is a piece of its own, even when empty:
  // "C:/a\nC:/b\nC:/c\n" splits into four. Kept lines retain their capitals and leading spaces.
  const std::vector<Case> cases = {
      {"lower-cased lines", "C:/a/Cat.jpg\nC:/b/dog.png\n", "cat", {"C:/a/Cat.jpg"}},
      {"an empty query keeps the empty piece after the last line break",
       "C:/a\nC:/b\nC:/c\n",
       "",
       {"C:/a", "C:/b", "C:/c", ""}},
      {"no closing line break", "C:/a\nC:/b", "", {"C:/a", "C:/b"}},
      {"an empty area is one empty piece", "", "", {""}},
      {"empty lines inside", "x\n\ny", "", {"x", "", "y"}},
      {"content lines become links too", "C:/r.docx\n  年度报告 cat\n", "cat", {"  年度报告 cat"}},
  };
  for (const auto& c : cases) {
    AppState state;
    RecordingUi ui;
    ui.results = c.area;
    ui.query = c.query;
    EXPECT_EQ(program11(state, ui), Outcome::completed) << c.name;
    EXPECT_EQ(ui.link_lines, c.kept) << c.name;
    std::string expected_area;
    // Every kept piece is written with a line break, so an empty one adds a bare "\n".
    for (const auto& line : c.kept) expected_area += line + "\n";
    EXPECT_EQ(ui.results, expected_area) << c.name;
    EXPECT_EQ(ui.dialogs,
              (std::vector<RecordedDialog>{{completion_message(c.kept.size()), 870, 500}}))
        << c.name;
  }
}

TEST(SearchWithinResults, NothingKeptShowsMessage5OnAnEmptyArea) {
  struct Case {
    std::string area;
    std::string query;
  };
  const std::vector<Case> cases = {
      {"", "cat"},
      {"C:/a/Cat.jpg\n", "Cat"},  // the query is not lower-cased
      {"C:/a\nC:/b\n", "a\nC"},   // a line break in the query never occurs within one piece
  };
  for (const auto& c : cases) {
    AppState state;
    RecordingUi ui;
    ui.results = c.area;
    ui.query = c.query;
    EXPECT_EQ(program11(state, ui), Outcome::failed) << c.area;
    EXPECT_EQ(ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[5]), 870, 500}}))
        << c.area;
    // The old lines do not survive a failed search: the area ends empty even where it held text
    // before.
    EXPECT_EQ(ui.results, "") << c.area;
    EXPECT_TRUE(ui.link_lines.empty()) << c.area;
  }
}

TEST(SearchWithinResults, RunningAgainWithTheSameQuery) {
  AppState state;
  RecordingUi ui;
  ui.results = "C:/a/cat.jpg\nC:/b/dog.png\nC:/c/cat.png\n";

  ui.query = "cat";
  program11(state, ui);
  const std::string once = ui.results;
  // With a query that is not empty, a repeat changes nothing: the empty closing piece does not
  // contain "cat" and is dropped each time.
  program11(state, ui);
  EXPECT_EQ(ui.results, once);
  EXPECT_EQ(once, "C:/a/cat.jpg\nC:/c/cat.png\n");

  // An empty query keeps the closing empty line each time, so the area grows by one.
  ui.results = "C:/a\nC:/b\nC:/c\n";
  ui.query = "";
  // Drops the messages of the two "cat" runs, so that only the next two are compared.
  ui.dialogs.clear();
  program11(state, ui);
  EXPECT_EQ(ui.results, "C:/a\nC:/b\nC:/c\n\n");
  program11(state, ui);
  EXPECT_EQ(ui.results, "C:/a\nC:/b\nC:/c\n\n\n");
  EXPECT_EQ(ui.dialog_texts(),
            (std::vector<std::string>{completion_message(4), completion_message(5)}));
}

}  // namespace
}  // namespace chazhao::testing
