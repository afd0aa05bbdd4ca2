#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "index/companion_requests.h"
#include "search/name_query.h"
#include "search/search_commands.h"
#include "search/search_fixture.h"
#include "search/text_match.h"

namespace chazhao::testing {
namespace {

using Search = Outcome (*)(AppState&, Ui&);

// The companion's name searches with --pinyin and --words, over indexes of random names.
class PinyinSearchTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    state.panll = {"C:/"};
    state.companion = &requests;
  }

  RecordingUi run(Search search, std::string query, NameMatching matching,
                  std::string format = "") {
    requests.name_matching = matching;
    RecordingUi result;
    result.ticked = {"C:/"};
    result.query = std::move(query);
    result.format = std::move(format);
    search(state, result);
    return result;
  }

  CompanionRequests requests;
};

// What every name tested alone gives: the general matcher, which runs the pinyin split on
// every name, ASCII or not.
std::vector<std::string> each_alone(const std::vector<DirectoryRecord>& records,
                                    std::string_view query, NameMatching matching,
                                    std::string_view extension_part = {}) {
  const NameQuery prepared = prepare_name_query(query, matching);
  std::string lowered;
  PinyinScratch scratch;
  std::vector<std::string> found;
  for (const DirectoryRecord& record : records) {
    for (const std::string& name : record.filenames) {
      if (!name_query_passes(name, prepared, false, lowered, scratch)) continue;
      if (!extension_part.empty() &&
          lower_extension(name).find(extension_part) == std::string::npos)
        continue;
      found.push_back(record.dirpath + "/" + name);
    }
  }
  return found;
}

// The scan sieves runs of names for a word in place and leaves out the names without it,
// tests only the others and those outside ASCII, and fetches one-character names from the
// memo: its results agree with testing every name alone by the general matcher, on an index
// large enough to be read on several threads, for queries in pinyin, in words, with
// capitals, in place and not.
TEST_F(PinyinSearchTest, ResultsAgreeWithTestingEveryNameAlone) {
  static const std::string_view pieces[] = {
      "wen", "文",   "件",   "jian", "长", "城", "zh",     "a", "b",      "x",  "_",  "1",
      " ",   ".jpg", ".txt", "绿",   "𠀀", "İ",  "\u212A", "é", "needle", "NE", "wj", "z"};
  std::mt19937 random(40);
  std::vector<DirectoryRecord> records;
  std::size_t names = 0;
  for (int f = 0; f < 3000; ++f) {
    DirectoryRecord& record = records.emplace_back();
    record.dirpath = "C:/f" + std::to_string(100000 + f);
    const int count = static_cast<int>(random() % 90u);
    for (int i = 0; i < count; ++i) {
      std::string name;
      // Now and then a name of one character, which the index fetches from its memo.
      if (random() % 30 == 0) {
        name = std::string(1, "awzx"[random() % 4]);
      } else {
        const int parts = 1 + static_cast<int>(random() % 5);
        for (int p = 0; p < parts; ++p) name += pieces[random() % std::size(pieces)];
      }
      record.filenames.push_back(name);
    }
    names += record.filenames.size();
  }
  ASSERT_GT(names, std::size_t{1} << 17);
  write_test_index(records);

  const NameMatching pinyin{.pinyin = true};
  const NameMatching words{.words = true};
  const NameMatching both{.pinyin = true, .words = true};
  const struct {
    std::string query;
    NameMatching matching;
  } cases[] = {
      {"wj", pinyin},       {"wenjian", pinyin}, {"zc", pinyin},   {"cc", pinyin},
      {"ne", pinyin},       {"needle", pinyin},  {"lv", pinyin},   {"lu", pinyin},
      {"he", pinyin},       {"w", pinyin},       {"a", pinyin},    {"k", pinyin},
      {"文j", pinyin},      {"wj.jpg", pinyin},  {"Wj", pinyin},   {"", pinyin},
      {"wj z", both},       {"a  b", both},      {"jian 1", both}, {"   ", both},
      {"a b", words},       {"needle x", words}, {"文 件", words}, {"NE a", words},
      {"i\u0307 wj", both}, {"z", words},        {"  a", words},   {"  w ", both},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> expected = each_alone(records, c.query, c.matching);
    const RecordingUi ui = run(program3, c.query, c.matching);
    EXPECT_EQ(ui.link_lines, expected)
        << "'" << c.query << "' pinyin " << c.matching.pinyin << " words " << c.matching.words;
  }
  // The name part of the format search, with and without a query.
  for (const std::string query : {"wj", "", "zh jpg"}) {
    const RecordingUi ui = run(program10, query, both, "jp");
    EXPECT_EQ(ui.link_lines, each_alone(records, query, both, "jp")) << "format, " << query;
  }
}

// The window, which asks for nothing, keeps the plain test; pinyin adds names.
TEST_F(PinyinSearchTest, OnlyTheCompanionsRequestsSpellInPinyin) {
  write_test_index({{"C:/", {"文件夹"}, {"文件.txt", "wj.txt", "长城.jpg", "绿.png"}}});
  EXPECT_EQ(run(program3, "wj", {}).link_lines, std::vector<std::string>{"C://wj.txt"});
  EXPECT_EQ(run(program3, "wj", {.pinyin = true}).link_lines,
            (std::vector<std::string>{"C://文件.txt", "C://wj.txt"}));
  EXPECT_EQ(run(program2, "wjj", {.pinyin = true}).link_lines,
            std::vector<std::string>{"C://文件夹"});
  EXPECT_EQ(run(program4, "zc", {.pinyin = true}).link_lines,
            std::vector<std::string>{"C://长城.jpg"});
  EXPECT_EQ(run(program3, "txt w", {.pinyin = true, .words = true}).link_lines,
            (std::vector<std::string>{"C://文件.txt", "C://wj.txt"}));
  EXPECT_EQ(run(program10, "lu", {.pinyin = true}, "png").link_lines,
            std::vector<std::string>{"C://绿.png"});
  state.companion = nullptr;
  EXPECT_EQ(run(program3, "wj", {.pinyin = true}).link_lines,
            std::vector<std::string>{"C://wj.txt"});
}

}  // namespace
}  // namespace chazhao::testing
