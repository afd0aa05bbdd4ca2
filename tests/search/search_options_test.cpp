/*
 * Runs the searches under compiled patterns, limits and count-only requests and checks what
 * reaches the recording UI. The fixtures link the state to the requests and the requests to the
 * options by pointer, so a test changes the options and the next search call sees them. The
 * equivalence tests run a search twice, once with a pattern that keeps its literal text and once
 * with a copy stripped of it, and compare what was recorded. Other tests call the pattern
 * compiler, the matcher and the span finder directly.
 */
#include "search/search_options.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "index/companion_requests.h"
#include "messages/messages.h"
#include "platform/office/office_files.h"
#include "search/content_search_fixture.h"
#include "search/match_span.h"
#include "search/name_pattern.h"
#include "search/search_commands.h"
#include "search/search_fixture.h"
#include "search/text_match.h"

namespace chazhao::testing {
namespace {

using Search = Outcome (*)(AppState&, Ui&);

// A pattern that does not compile records a non-fatal failure and gives null, because gtest's
// fatal assertions cannot be used in a function that returns a value.
std::shared_ptr<const NamePattern> compiled(std::string_view pattern, bool caseless = false) {
  auto result = compile_name_pattern(pattern, caseless);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const NamePattern>>(result)) << pattern;
  if (!std::holds_alternative<std::shared_ptr<const NamePattern>>(result)) return nullptr;
  return std::get<std::shared_ptr<const NamePattern>>(result);
}

class SearchOptionsTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    state.panll = {"C:/"};
    state.companion = &requests;
    requests.search = &options;
  }

  // Each run gets a fresh UI, so nothing recorded by an earlier search can mix into a comparison.
  // The UI is the return value; the search's own outcome goes to the member and is overwritten by
  // the next run.
  RecordingUi run(Search search, std::string query, std::string format = {}) {
    RecordingUi result;
    result.ticked = {"C:/"};
    result.query = std::move(query);
    result.format = std::move(format);
    outcome = search(state, result);
    return result;
  }

  CompanionRequests requests;
  SearchOptions options;
  Outcome outcome = Outcome::completed;
};

// Six of the file names hold an "e" once lower-cased: all but Cat.JPG and ΣΟΦΟΣ.txt. The limit and
// count test relies on that number and on this order.
const std::vector<DirectoryRecord> small_tree = {
    {"C:/", {"Windows"}, {"setup.exe", "Cat.JPG", "report.DOC", "report.docx", "photo.jpeg"}},
    {"C:/Windows\\System32", {}, {"calc.exe", "notepad.EXE", "ΣΟΦΟΣ.txt"}},
};

// A pattern of plain text takes the plain search's way; it must find exactly the names that
// PCRE2 itself finds, among names whose lower-case forms differ from them in every way there
// is (capitals, İ, the Kelvin sign, final sigma, kept bytes and lone surrogates, ideographs).
TEST_F(SearchOptionsTest, APatternOfPlainTextFindsWhatPcre2Finds) {
  // The pieces are cut so that joins make new matches: "ne", "ED" and "le" give "neEDle", which
  // holds "needle" only in lower case. What follows "ΣΑΣ" decides whether its last sigma takes the
  // final form.
  static const std::string_view pieces[] = {
      "ne", "ED",      "le", "n",    "e", "needle", "NEEDLE", "x", "\u212A",       "ke",
      "İ",  "i\u0307", "文", ".jpg", "_", "é",      "ΣΑΣ",    "σ", "\xED\xB3\xBF", "\xED\xA0\x80"};
  // The fixed seed makes the same names on every run, so a failure can be repeated.
  std::mt19937 random(23);
  std::vector<DirectoryRecord> records;
  for (int f = 0; f < 400; ++f) {
    DirectoryRecord& record = records.emplace_back();
    record.dirpath = "C:/f" + std::to_string(1000 + f);
    // From 0 to 89 files, so some folders may stay empty.
    const int count = static_cast<int>(random() % 90);
    for (int i = 0; i < count; ++i) {
      std::string name;
      const int parts = 1 + static_cast<int>(random() % 5);
      for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
      // Names 0, 7, 14 and so on are folder names too, so dirnames hold the same odd spellings.
      if (i % 7 == 0) record.dirnames.push_back(name);
      record.filenames.push_back(name);
    }
  }
  write_test_index(records);
  for (const std::string literal :
       {"needle", "ne", "k", "i\u0307", "文", "é", "e_文", "ς", "σας", "NE", "n", ""}) {
    const auto pattern = compiled(literal);
    ASSERT_TRUE(pattern);
    // These two checks give the comparison its meaning: one pattern has a literal text and the
    // other has none. If both were alike, both runs could go the same way and agree without
    // proving anything.
    ASSERT_TRUE(literal_text(*pattern).has_value()) << literal;
    const auto general = without_literal(pattern);
    ASSERT_FALSE(literal_text(*general).has_value());
    for (const Search search : {program3, program2, program4}) {
      options.pattern = pattern;
      const RecordingUi fast = run(search, literal);
      options.pattern = general;
      const RecordingUi by_pcre2 = run(search, literal);
      EXPECT_EQ(fast.link_lines, by_pcre2.link_lines) << literal;
      EXPECT_EQ(fast.dialogs, by_pcre2.dialogs) << literal;
    }
    // This search is run apart from the loop because it also gets a file format.
    options.pattern = pattern;
    const RecordingUi fast = run(program10, literal, ".jpg");
    options.pattern = general;
    const RecordingUi by_pcre2 = run(program10, literal, ".jpg");
    EXPECT_EQ(fast.link_lines, by_pcre2.link_lines) << literal;
    // The search within results, over the lines of every file.
    RecordingUi within_fast;
    // The search within results reads its lines from the results area, so the area is filled by
    // hand instead of by an earlier search.
    within_fast.query = literal;
    for (const auto& record : records) {
      for (const auto& name : record.filenames)
        within_fast.results += record.dirpath + "/" + name + "\n";
    }
    // The copy must be taken before the first search, which replaces the results area with the
    // lines it kept.
    RecordingUi within_general = within_fast;
    options.pattern = pattern;
    program11(state, within_fast);
    options.pattern = general;
    program11(state, within_general);
    EXPECT_EQ(within_fast.link_lines, within_general.link_lines) << literal;
    // And both what the plain search finds.
    options.pattern = nullptr;
    EXPECT_EQ(run(program3, literal).link_lines, [&] {
      options.pattern = general;
      return run(program3, literal).link_lines;
    }()) << literal;
  }
}

// Without the caseless flag the pattern meets the lower-cased name, so "^CAT" finds nothing
// although Cat.JPG is there. With the flag, case folding also makes ς and σ equal, which is why
// "σοφος\." then matches. The links show the names as stored, not their lower-case form.
TEST_F(SearchOptionsTest, APatternMatchesTheLowerCaseNameOrWithoutRegardToCase) {
  write_test_index(small_tree);
  struct Case {
    std::string pattern;
    bool caseless;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"^report\\.doc$", false, {"C://report.DOC"}},
      {"\\.(jpg|jpeg)$", false, {"C://Cat.JPG", "C://photo.jpeg"}},
      {"^CAT", false, {}},
      {"^CAT", true, {"C://Cat.JPG"}},
      {"σοφος\\.", false, {}},  // a sigma before ".txt" is no final one
      {"σοφος\\.", true, {"C:/Windows\\System32/ΣΟΦΟΣ.txt"}},
      {"^\\w+\\.txt$", false, {"C:/Windows\\System32/ΣΟΦΟΣ.txt"}},  // letters of any script
  };
  for (const Case& c : cases) {
    options.pattern = compiled(c.pattern, c.caseless);
    const RecordingUi ui = run(program3, c.pattern);
    EXPECT_EQ(ui.link_lines, c.found) << c.pattern;
  }
}

// Offsets count characters, not UTF-8 bytes: the error in "文件[" is at 3, while in bytes it would
// be at 7, as each ideograph takes three.
TEST_F(SearchOptionsTest, BadPatternsSayWhereInCharacters) {
  for (const auto& [pattern, offset] :
       {std::pair<std::string, std::size_t>{"a(", 2}, {"文件[", 3}, {"x{2,1}", 5}}) {
    const auto result = compile_name_pattern(pattern, false);
    ASSERT_TRUE(std::holds_alternative<PatternError>(result)) << pattern;
    EXPECT_EQ(std::get<PatternError>(result).offset, offset) << pattern;
    EXPECT_FALSE(std::get<PatternError>(result).message.empty());
  }
}

// A limit keeps the first results in index order and the completion message counts those;
// a count shows no result and no completion message, only records the number.
TEST_F(SearchOptionsTest, ALimitShowsTheFirstResultsAndACountNone) {
  write_test_index(small_tree);
  options.limit = 2;
  RecordingUi limited = run(program3, "e");
  EXPECT_EQ(limited.link_lines, (std::vector<std::string>{"C://setup.exe", "C://report.DOC"}));
  EXPECT_EQ(limited.dialogs.back().text, completion_message(2));
  // A limit above the number of matches cuts nothing: all six are shown.
  options.limit = 100;
  EXPECT_EQ(run(program3, "e").link_lines.size(), 6u);

  // A limit of zero means no limit here, since the count below is the full 6.
  options.limit = 0;
  options.count_only = true;
  const RecordingUi counted = run(program3, "e");
  EXPECT_EQ(outcome, Outcome::completed);
  EXPECT_TRUE(counted.link_lines.empty());
  EXPECT_TRUE(counted.dialogs.empty());
  EXPECT_EQ(requests.results_counted, 6u);
  options.limit = 3;
  run(program10, "", "ex");
  EXPECT_EQ(requests.results_counted, 3u);
  // The earlier count of 3 must be replaced by 0, not left standing. A search that finds nothing
  // still shows its message, even when only counting.
  const RecordingUi none = run(program3, "nothing");
  EXPECT_EQ(outcome, Outcome::failed);
  EXPECT_EQ(requests.results_counted, 0u);
  ASSERT_EQ(none.dialogs.size(), 1u);
  EXPECT_EQ(none.dialogs[0].text, "未找到内容!");
}

#ifndef _WIN32

// The same for paragraphs and cells: the plain-text pattern's way gives what PCRE2 gives.
class ContentPatternTest : public ContentSearchTest {
 protected:
  void SetUp() override {
    ContentSearchTest::SetUp();
    state.companion = &requests;
    requests.search = &options;
  }
  CompanionRequests requests;
  SearchOptions options;
};

TEST_F(ContentPatternTest, APlainTextPatternFindsWhatPcre2FindsInParagraphsAndCells) {
  const std::vector<std::string> texts = {"Needle", "nEEdle İx",   "\u212Aey", "ΣΑΣ",
                                          "σας",    "文件 needle", ""};
  std::string body;
  std::string row;
  std::string strings;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    body += "<w:p><w:r><w:t>" + texts[i] + "</w:t></w:r></w:p>";
    strings += "<si><t>" + texts[i] + "</t></si>";
    // A cell of type "s" holds an index into the shared strings, so cell i shows texts[i] only
    // because both are appended in the same pass.
    row += "<c t=\"s\"><v>" + std::to_string(i) + "</v></c>";
  }
  put("a.docx", docx_of(body));
  WorkbookSpec book;
  book.shared_strings = strings;
  book.sheets = {{"S", "worksheets/sheet1.xml", "<row>" + row + "</row>"}};
  put("b.xlsx", xlsx_of(book));
  write_test_index({{"C:/", {}, {"a.docx", "b.xlsx"}}});
  for (const std::string literal : {"needle", "ke", "i\u0307x", "ς", "σ", "文", "NE", ""}) {
    const auto pattern = compiled(literal);
    ASSERT_TRUE(pattern && literal_text(*pattern)) << literal;
    for (const Search search : {program6, program7}) {
      RecordingUi fast;
      fast.ticked = {"C:/"};
      fast.query = literal;
      // Copied before either search runs, so both start from the same ticks and query.
      RecordingUi general = fast;
      options.pattern = pattern;
      search(state, fast);
      options.pattern = without_literal(pattern);
      search(state, general);
      EXPECT_EQ(fast.results, general.results) << literal;
      EXPECT_EQ(fast.dialogs, general.dialogs) << literal;
    }
  }
}

#endif

// A long paragraph can need more backtracking than the JIT's stack holds: the interpreter
// then decides, and the match is not lost.
TEST(NamePatternMatch, ALongTextNeedingDeepBacktrackingStillMatches) {
  // Every turn of the repeated group leaves a point to go back to, so 50000 characters pile up as
  // many. The added "c" makes the match fail at the very end, and the answer must then be a plain
  // no.
  const auto pattern = compiled("^(a|b)*$");
  ASSERT_TRUE(pattern);
  PatternMatcher matcher(*pattern);
  const std::string text(50000, 'a');
  EXPECT_TRUE(matcher.matches(text));
  EXPECT_FALSE(matcher.matches(text + "c"));
}

// The match is sought in the lower-case form but the span counts bytes of the original, and the
// two can differ in length. In "xİy" the query "i̇y" covers bytes 1 to 5 of the lower-case form,
// as İ grows from two bytes to three, but the span must be 1 to 4. An empty query with no pattern
// gives no span.
TEST(MatchSpan, TheMatchIsFoundInTheTextsOwnBytes) {
  struct Case {
    std::string text;
    std::string query;
    std::string pattern;
    std::optional<std::string> shown;  // the bytes of the span
  };
  const Case cases[] = {
      {"Cat.JPG", "cat", "", "Cat"},
      {"xİy", "i\u0307y", "", "İy"},
      {"xİy", "i", "", "İ"},  // half of İ's lower-case form: the whole character
      {"ΣΟΦΟΣ 1", "ς", "", "Σ"},
      {"ABC", "", "", std::nullopt},
      {"ABC", "x", "", std::nullopt},
      {"文件Name.txt", "", "n.m", "Nam"},
      {"文件Name.txt", "", "^文", "文"},
  };
  for (const Case& c : cases) {
    std::shared_ptr<const NamePattern> pattern;
    std::optional<PatternMatcher> matcher;
    if (!c.pattern.empty()) {
      pattern = compiled(c.pattern);
      matcher.emplace(*pattern);
    }
    // A null matcher selects the plain query; the cases with a pattern leave the query empty.
    const auto span = first_match_in(c.text, c.query, matcher ? &*matcher : nullptr);
    // This must be a fatal check: a span where none was expected would otherwise lead to reading
    // the empty c.shown below.
    ASSERT_EQ(span.has_value(), c.shown.has_value()) << c.text << " " << c.query;
    if (span) {
      EXPECT_EQ(c.text.substr(span->begin, span->end - span->begin), *c.shown) << c.text;
    }
  }
}

}  // namespace
}  // namespace chazhao::testing
