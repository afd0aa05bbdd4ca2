#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "search/search_fixture.h"
#include "search/text_match.h"

namespace chazhao::testing {
namespace {

using Search = Outcome (*)(AppState&, Ui&);

// A small C: as the walk would record it, and a D: that is not ticked.
std::vector<DirectoryRecord> small_tree() {
  return {
      {"C:/",
       {"Windows", "Users"},
       {"setup.exe", "Cat.JPG", ".jpg", "report.DOC", "report.docx", "report.docm", "book.xls",
        "book.xlsx", "clip.MOV", "data.zip", "old.rar", "a.tar.gz", "photo.jpeg"}},
      {"C:/Users", {}, {"Ärger.PNG", "ΣΟΦΟΣ 1.gif"}},
      {"C:/Windows", {"System32"}, {"win.ini"}},
      {"C:/Windows\\System32", {}, {"calc.exe", "notepad.EXE"}},
      {"D:/x", {"cat_dir"}, {"cat.jpg", "setup.exe"}},
  };
}

class NameSearchTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    write_test_index(small_tree());
    state.panll = {"C:/", "D:/"};
  }

  RecordingUi run(Search search, std::string query) {
    RecordingUi result;
    result.ticked = {"C:/"};
    result.query = std::move(query);
    result.results = "earlier line\n";
    outcome = search(state, result);
    return result;
  }

  Outcome outcome = Outcome::completed;
};

std::string lines_of(const std::vector<std::string>& links) {
  std::string text;
  for (const auto& link : links) text += link + "\n";
  return text;
}

TEST_F(NameSearchTest, ListsTheMatchingNamesOfTheTickedDrivesInIndexOrder) {
  struct Case {
    std::string name;
    Search search;
    std::string query;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"folders under a root get a doubled slash",
       program2,
       "",
       {"C://Windows", "C://Users", "C:/Windows/System32"}},
      {"folders by part of the name", program2, "ys", {"C:/Windows/System32"}},
      {"every file of the ticked drive",
       program3,
       "",
       {"C://setup.exe", "C://Cat.JPG", "C://.jpg", "C://report.DOC", "C://report.docx",
        "C://report.docm", "C://book.xls", "C://book.xlsx", "C://clip.MOV", "C://data.zip",
        "C://old.rar", "C://a.tar.gz", "C://photo.jpeg", "C:/Users/Ärger.PNG",
        "C:/Users/ΣΟΦΟΣ 1.gif", "C:/Windows/win.ini", "C:/Windows\\System32/calc.exe",
        "C:/Windows\\System32/notepad.EXE"}},
      {"files are matched in lower-case form",
       program3,
       "report.d",
       {"C://report.DOC", "C://report.docx", "C://report.docm"}},
      {"pictures: the query matches the lower-cased name", program4, "cat", {"C://Cat.JPG"}},
      {"pictures: .jpg alone has no extension",
       program4,
       "",
       {"C://Cat.JPG", "C://photo.jpeg", "C:/Users/Ärger.PNG", "C:/Users/ΣΟΦΟΣ 1.gif"}},
      {"pictures: non-ASCII names lower-cased", program4, "ärger", {"C:/Users/Ärger.PNG"}},
      {"pictures: a final capital sigma becomes ς", program4, "σοφος 1", {"C:/Users/ΣΟΦΟΣ 1.gif"}},
      {"videos", program5, "", {"C://clip.MOV"}},
      {"executables, deeper paths mix separators",
       program8,
       "",
       {"C://setup.exe", "C:/Windows\\System32/calc.exe", "C:/Windows\\System32/notepad.EXE"}},
      {"archives", program9, "", {"C://data.zip", "C://old.rar"}},
      {"documents: .doc and .docx, not .docm",
       program12,
       "",
       {"C://report.DOC", "C://report.docx"}},
      {"spreadsheets: .xlsx, not .xls", program13, "", {"C://book.xlsx"}},
  };
  for (const auto& c : cases) {
    const RecordingUi ui = run(c.search, c.query);
    EXPECT_EQ(outcome, Outcome::completed) << c.name;
    EXPECT_EQ(ui.link_lines, c.links) << c.name;
    EXPECT_EQ(ui.results, lines_of(c.links)) << c.name;
    EXPECT_EQ(ui.dialogs,
              (std::vector<RecordedDialog>{{completion_message(c.links.size()), 870, 500}}))
        << c.name;
  }
}

TEST_F(NameSearchTest, NothingFoundShowsTheSearchesOwnMessage) {
  struct Case {
    Search search;
    std::string query;
    RecordedDialog dialog;
  };
  const RecordedDialog message5{std::string(wing[5]), 870, 500};
  const RecordedDialog plain{"未找到内容", 750, 500};
  const std::vector<Case> cases = {
      {program2, "zzz", message5},
      {program3, "zzz", message5},
      // The query is not lower-cased while the names are.
      {program4, "Cat", message5},
      {program3, "Setup", message5},
      // A line break typed into the query box never occurs in a name.
      {program3, "setup\n", message5},
      {program3, "setup.exe ", message5},
      {program5, "zzz", message5},
      {program8, "zzz", message5},
      {program9, "zzz", message5},
      {program12, "zzz", plain},
      {program13, "zzz", plain},
      {program12, "docm", plain},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const RecordingUi ui = run(cases[i].search, cases[i].query);
    EXPECT_EQ(outcome, Outcome::failed) << i;
    EXPECT_EQ(ui.dialogs, std::vector<RecordedDialog>{cases[i].dialog}) << i;
    EXPECT_EQ(ui.results, "") << i;
    EXPECT_TRUE(ui.link_lines.empty()) << i;
  }
}

TEST_F(NameSearchTest, OnlyRecordsOfTickedDrivesAreLookedAt) {
  RecordingUi ui;
  ui.ticked = {"D:/"};
  ui.query = "";
  EXPECT_EQ(program3(state, ui), Outcome::completed);
  EXPECT_EQ(ui.link_lines, (std::vector<std::string>{"D:/x/cat.jpg", "D:/x/setup.exe"}));

  RecordingUi both;
  both.ticked = {"C:/", "D:/"};
  both.query = "cat";
  EXPECT_EQ(program2(state, both), Outcome::completed);
  EXPECT_EQ(both.link_lines, (std::vector<std::string>{"D:/x/cat_dir"}));
}

TEST_F(NameSearchTest, ManyResultsAreListedInFileOrderAndCounted) {
  DirectoryRecord big{"C:/many", {}, {}};
  for (int i = 0; i < 5000; ++i) big.filenames.push_back("f" + std::to_string(i) + ".exe");
  write_test_index({big});
  const RecordingUi ui = run(program8, "f4");
  // f4, f40..f49, f400..f499, f4000..f4999
  EXPECT_EQ(ui.link_lines.size(), 1111u);
  EXPECT_EQ(ui.link_lines.front(), "C:/many/f4.exe");
  EXPECT_EQ(ui.link_lines.back(), "C:/many/f4999.exe");
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{"完成搜索,已找到1111个内容。"});
}

// The file search over many folders of random names agrees with testing each name by itself:
// queries across the boundary of two neighbouring names, in capitals, at the end of long
// names, in names that hold the Kelvin sign or İ (also for queries that hold an ideograph,
// which are found in place too), and one-character names fetched from the
// memo in the middle of a list. The large index is one that is scanned on several threads.
TEST_F(NameSearchTest, ResultsAgreeWithTestingEveryNameAlone) {
  static const std::string_view pieces[] = {"ne",     "ED",   "le",     "n",  "e", "needle",
                                            "NEEDLE", "x",    "\u212A", "ke", "İ", "i\u0307",
                                            "文",     ".jpg", "_",      "é"};
  struct Case {
    int folders;
    int most_names;
    std::vector<std::string> queries;
    bool long_names = false;  // some past 128 bytes, their length's byte from 0x80 up
  };
  const Case cases[] = {
      {60,
       40,
       {"needle", "ne", "ee", "dl", "n", "ke", "k", "i\u0307", "le.j", "e_", "文", "eN", "k文",
        "文e", "文é"}},
      {9000, 70, {"needle", "k", "i\u0307", "文x", "k文"}},
      {30, 300, {"needle", "ne", "le", "xe", "k", "é"}, true},
  };
  std::mt19937 random(17);
  for (const Case& c : cases) {
    std::vector<DirectoryRecord> records;
    std::size_t names = 0;
    for (int f = 0; f < c.folders; ++f) {
      DirectoryRecord& record = records.emplace_back();
      record.dirpath = "C:/f" + std::to_string(100000 + f);
      const int count = static_cast<int>(random() % static_cast<unsigned>(c.most_names));
      for (int i = 0; i < count; ++i) {
        std::string name;
        const int parts = 1 + static_cast<int>(random() % 6);
        for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
        if (c.long_names && random() % 4 == 0) name += std::string(120, 'x') + "needlE";
        record.filenames.push_back(name);
      }
      names += record.filenames.size();
    }
    if (c.folders > 1000) {
      ASSERT_GT(names, std::size_t{1} << 18);
    }
    write_test_index(records);
    for (const std::string& query : c.queries) {
      std::vector<std::string> expected;
      for (const auto& record : records) {
        for (const auto& name : record.filenames) {
          if (to_lower_full(name).find(query) != std::string::npos)
            expected.push_back(record.dirpath + "/" + name);
        }
      }
      const RecordingUi ui = run(program3, query);
      EXPECT_EQ(ui.link_lines, expected) << query << " over " << names << " names";
    }
    // A category scan, which runs on several threads even for an empty query.
    for (const std::string query : {"", "ne"}) {
      std::vector<std::string> expected;
      for (const auto& record : records) {
        for (const auto& name : record.filenames) {
          if (to_lower_full(name).find(query) != std::string::npos &&
              lower_extension(name) == ".jpg")
            expected.push_back(record.dirpath + "/" + name);
        }
      }
      const RecordingUi ui = run(program4, query);
      EXPECT_EQ(ui.link_lines, expected) << "pictures, " << query << " over " << names << " names";
    }
  }
}

// The category searches agree with lower-casing each name's extension in full and looking
// it up: over names long and short, with extensions in capitals, of many lengths, outside
// ASCII (the Kelvin sign lower-cases to k, İ to two characters), after leading dots only,
// and with no dot at all.
TEST_F(NameSearchTest, CategoryResultsAgreeWithTheFullLowerCaseOfEachExtension) {
  static const std::string_view pieces[] = {
      "photo", "x",    ".",    "..",     ".jpg", ".JPG", ".jPeG", ".png",        ".gif",
      "g",     ".bmp", "文件", "\u212A", "İ",    "é",    ".jpg2", "longer_word", "."};
  std::mt19937 random(23);
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}};
  for (int i = 0; i < 4000; ++i) {
    std::string name;
    const int parts = 1 + static_cast<int>(random() % 5);
    for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
    records[0].filenames.push_back(name);
  }
  write_test_index(records);
  const std::vector<std::string> pictures = {".jpg", ".png", ".gif", ".bmp", ".jpeg"};
  std::vector<std::string> expected;
  for (const auto& name : records[0].filenames) {
    if (std::find(pictures.begin(), pictures.end(), lower_extension(name)) != pictures.end())
      expected.push_back("C://" + name);
  }
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(run(program4, "").link_lines, expected);
}

}  // namespace
}  // namespace chazhao::testing
