/*
 * Runs the search by file extension over a small index and compares the links, dialogs and
 * remaining text a recording window has gathered. The fixture writes the index before each test;
 * its helper fills a new window, runs the search and leaves the outcome in the fixture. One test
 * replaces that index with random names and works out the expected links by lower-casing each name
 * in full. The last tests fix the order of the checks: the format box first, then the ticked
 * drives and the index.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "search/search_fixture.h"
#include "search/text_match.h"

namespace chazhao::testing {
namespace {

class FormatSearchTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // The folder "pdf" is never looked at: the format search reads file names only.
    write_test_index({{"C:/",
                       {"pdf"},
                       {"a.pdf", "B.PDF", "c.png", "d.ppt", "e.doc", "f.docx", "g.docm", "pdf",
                        ".pdf", "x.pdf.txt"}},
                      {"C:/docs", {}, {"h.pdf"}}});
    state.panll = {"C:/"};
  }

  // Returns the window by value and keeps the outcome in the member, where the next call
  // overwrites it; check it before running again.
  RecordingUi run(std::string format, std::string query = "") {
    RecordingUi result;
    result.ticked = {"C:/"};
    result.query = std::move(query);
    result.format = std::move(format);
    // Text left from an earlier search, so that a test can tell whether the search clears it.
    result.results = "earlier line\n";
    outcome = program10(state, result);
    return result;
  }

  Outcome outcome = Outcome::completed;
};

TEST_F(FormatSearchTest, FindsFilesWhoseLowerCaseExtensionContainsTheFormat) {
  struct Case {
    std::string format;
    std::string query;
    std::vector<std::string> links;
  };
  // The format is looked for in the extension with its dot, so ".p" finds .pdf, .png and .ppt.
  // Only the last extension counts: x.pdf.txt is no match for "pdf". The query is held against the
  // file name alone, so "docs" does not find h.pdf through its folder.
  const std::vector<Case> cases = {
      {"pdf", "", {"C://a.pdf", "C://B.PDF", "C:/docs/h.pdf"}},
      {".p", "", {"C://a.pdf", "C://B.PDF", "C://c.png", "C://d.ppt", "C:/docs/h.pdf"}},
      {"doc", "", {"C://e.doc", "C://f.docx", "C://g.docm"}},
      {".docx", "", {"C://f.docx"}},
      {"pdf", "a", {"C://a.pdf"}},
      {"pdf", "docs", {}},
  };
  for (const auto& c : cases) {
    const RecordingUi ui = run(c.format, c.query);
    EXPECT_EQ(ui.link_lines, c.links) << c.format << " / " << c.query;
    // A search without links ends in another message, which a later test checks.
    if (c.links.empty()) continue;
    EXPECT_EQ(outcome, Outcome::completed) << c.format;
    EXPECT_EQ(ui.dialogs,
              (std::vector<RecordedDialog>{{completion_message(c.links.size()), 870, 500}}))
        << c.format;
  }
}

// Over many random names the format search agrees with lower-casing each extension in full:
// formats across a dot, in names whose extension holds the Kelvin sign (to k) or İ (to i and
// a dot above), in long lists of names, with and without a query.
TEST_F(FormatSearchTest, ResultsAgreeWithTheFullLowerCaseOfEachExtension) {
  static const std::string_view pieces[] = {"a",       ".",  "jp",   "G",  "\u212A", "k", "İ",
                                            "i\u0307", "文", ".JPG", "pg", "x",      "é"};
  // The fixed seed gives the same names on each run, so a failure can be repeated.
  std::mt19937 random(23);
  std::vector<DirectoryRecord> records;
  for (int f = 0; f < 40; ++f) {
    DirectoryRecord& record = records.emplace_back();
    // Adding 1000 keeps the numbers four digits long, C:/f1000 to C:/f1039, so the folders' text
    // order is also their order in the index.
    record.dirpath = "C:/f" + std::to_string(1000 + f);
    const int count = static_cast<int>(random() % 200u);
    for (int i = 0; i < count; ++i) {
      std::string name;
      const int parts = 1 + static_cast<int>(random() % 6);
      for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
      record.filenames.push_back(name);
    }
  }
  write_test_index(records);
  state.panll = {"C:/"};
  // "g." must find nothing: an extension's only dot is its first character, so no letter can come
  // before it.
  for (const std::string format : {".jp", "jpg", "k", "pg", "i\u0307", ".", "g.", "文"}) {
    for (const std::string query : {"", "a"}) {
      std::vector<std::string> expected;
      for (const auto& record : records) {
        for (const auto& name : record.filenames) {
          // The slow reference: the format is compared as typed with the lowered extension, the
          // query with the whole lowered name. A name that occurs twice in a folder is expected
          // twice.
          if (lower_extension(name).find(format) != std::string::npos &&
              to_lower_full(name).find(query) != std::string::npos)
            expected.push_back(record.dirpath + "/" + name);
        }
      }
      const RecordingUi ui = run(format, query);
      EXPECT_EQ(ui.link_lines, expected) << format << " / " << query;
    }
  }
}

TEST_F(FormatSearchTest, FormatsThatMatchNoExtensionShowMessage5) {
  // PDF: the format is not lower-cased while the extension is. "pdf" and ".pdf" have no
  // extension, and the format box is never trimmed.
  for (const std::string format : {"PDF", "pdf ", ".pdf.", "txt.", "png\n"}) {
    const RecordingUi ui = run(format);
    EXPECT_EQ(outcome, Outcome::failed) << format;
    EXPECT_EQ(ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[5]), 870, 500}}))
        << format;
    // The earlier line is gone even though nothing was found to replace it.
    EXPECT_EQ(ui.results, "") << format;
  }
}

TEST_F(FormatSearchTest, AnEmptyOrUnchangedFormatBoxShowsMessage7Only) {
  // Having no drive ticked, or one outside the index, would bring messages of its own. Getting
  // only message 7 shows that the format is checked before the drives.
  for (const std::vector<std::string>& ticked :
       {std::vector<std::string>{"C:/"}, std::vector<std::string>{},
        std::vector<std::string>{"D:/"}}) {
    for (const std::string format : {"", "输入查找格式"}) {
      RecordingUi ui;
      ui.ticked = ticked;
      ui.query = "";
      ui.format = format;
      ui.results = "earlier line\n";
      EXPECT_EQ(program10(state, ui), Outcome::failed);
      EXPECT_EQ(ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[7]), 870, 500}}));
      EXPECT_EQ(ui.results, "");
    }
  }
}

TEST_F(FormatSearchTest, RunsThePreambleAfterItsOwnCheck) {
  struct Case {
    std::string name;
    std::vector<std::string> ticked;
    bool delete_index;
    std::vector<RecordedDialog> dialogs;
  };
  // An uncovered drive does not stop the search: D:/ is reported first, then C:/ is searched and
  // its three .pdf files are counted, a.pdf, B.PDF and docs/h.pdf.
  const std::vector<Case> cases = {
      {"nothing ticked", {}, false, {{std::string(wing[3]), 870, 500}}},
      {"uncovered drive",
       {"C:/", "D:/"},
       false,
       {{"目录内没有['D:/']盘", 870, 500}, {completion_message(3), 870, 500}}},
      // Last: the index stays deleted.
      {"no index", {"C:/"}, true, {{std::string(wing[4]), 870, 500}}},
  };
  for (const auto& c : cases) {
    if (c.delete_index) std::filesystem::remove(index_path());
    RecordingUi ui;
    ui.ticked = c.ticked;
    ui.query = "";
    ui.format = "pdf";
    ui.results = "earlier line\n";
    program10(state, ui);
    EXPECT_EQ(ui.dialogs, c.dialogs) << c.name;
    // The covered drive leaves real results in the second case, so only the absence of the old
    // line is checked.
    EXPECT_EQ(ui.results.find("earlier"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace chazhao::testing
