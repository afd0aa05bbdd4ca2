#include "search/pinyin_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extended_utf8.h"
#include "search/lowercase.h"
#include "search/lowercase_table.h"
#include "search/name_query.h"
#include "search/pinyin_table.h"
#include "search/text_match.h"

namespace chazhao::testing {
namespace {

// The characters of a name, each with the pieces that may spell it: its own lower-case form
// as the name's whole lower-case form holds it, and every non-empty beginning of each of its
// readings.
std::vector<std::vector<std::string>> pieces_of(std::string_view name) {
  const std::string lowered = to_lower_full(name);
  std::vector<std::vector<std::string>> characters;
  std::size_t at = 0;
  for (std::size_t i = 0; i < name.size();) {
    const ExtendedUtf8Character c = decode_extended_utf8(name, i);
    const std::size_t length = c.length == 0 ? 1 : c.length;
    const std::size_t own = to_lower_full(name.substr(i, length)).size();
    std::vector<std::string> pieces{lowered.substr(at, own)};
    if (c.length != 0) {
      for (const std::string& reading : pinyin_readings_of(c.code_point)) {
        for (std::size_t k = 1; k <= reading.size(); ++k) pieces.push_back(reading.substr(0, k));
      }
    }
    characters.push_back(std::move(pieces));
    at += own;
    i += length;
  }
  return characters;
}

// Whether the query from `at` on is spelled by the characters from `c` on.
bool spelled_from(const std::vector<std::vector<std::string>>& characters, std::size_t c,
                  std::string_view query, std::size_t at) {
  if (at == query.size()) return true;
  if (c == characters.size()) return false;
  for (const std::string& piece : characters[c]) {
    if (query.substr(at).starts_with(piece) &&
        spelled_from(characters, c + 1, query, at + piece.size()))
      return true;
  }
  return false;
}

// One word by the rule as it is written: the plain test, or a split over some run of the
// name's characters into their pieces, tried from every character and every piece.
bool reference_word(std::string_view name, std::string_view word, bool pinyin) {
  if (to_lower_full(name).find(word) != std::string::npos) return true;
  if (!pinyin || to_lower_full(word) != word) return false;
  const auto characters = pieces_of(name);
  for (std::size_t start = 0; start < characters.size(); ++start) {
    if (spelled_from(characters, start, word, 0)) return true;
  }
  return false;
}

bool reference(std::string_view name, std::string_view query, NameMatching matching) {
  if (!matching.words) return reference_word(name, query, matching.pinyin);
  for (std::size_t start = 0; start <= query.size();) {
    const std::size_t space = std::min(query.find(' ', start), query.size());
    if (space > start && !reference_word(name, query.substr(start, space - start), matching.pinyin))
      return false;
    start = space + 1;
  }
  return true;
}

// What the scans decide: with the name known to be ASCII where it is (no pinyin can pass it
// then), and without that knowledge, which runs the pinyin split on every name.
struct Verdicts {
  bool told_ascii;
  bool general;
};
Verdicts verdicts(std::string_view name, std::string_view query, NameMatching matching) {
  const NameQuery prepared = prepare_name_query(query, matching);
  std::string lowered;
  PinyinScratch scratch;
  return {name_query_passes(name, prepared, is_ascii(name), lowered, scratch),
          name_query_passes(name, prepared, false, lowered, scratch)};
}

constexpr NameMatching pinyin{.pinyin = true};
constexpr NameMatching words{.words = true};
constexpr NameMatching pinyin_words{.pinyin = true, .words = true};

TEST(PinyinMatch, CasesAgreeWithTryingEverySplit) {
  struct Case {
    std::string_view name;
    std::string_view query;
    NameMatching matching;
    bool passes;
  };
  const Case cases[] = {
      // initials, whole readings and mixes
      {"文件.txt", "wj", pinyin, true},
      {"文件.txt", "wenjian", pinyin, true},
      {"文件.txt", "wjian", pinyin, true},
      {"文件.txt", "wenj", pinyin, true},
      {"文件.txt", "wej", pinyin, true},
      {"文件.txt", "wj.txt", pinyin, true},
      {"文件.txt", "jian.t", pinyin, true},
      {"文件.txt", "wj", {}, false},
      {"操作指南.docx", "czzn", pinyin, true},
      {"操作指南.docx", "caozuozhinan", pinyin, true},
      {"操作指南.docx", "zhin", pinyin, true},
      {"操作指南.docx", "zzhinan", pinyin, true},
      {"操作指南.docx", "czn", pinyin, false},  // not a run: 指 is left out
      {"操作指南.docx", "zuocao", pinyin, false},
      {"操作指南.docx", "caozuozhinanx", pinyin, false},  // the last syllable, then more
      {"操作指南.docx", "caozuozhinan.docx", pinyin, true},
      // zh, ch and sh beginnings
      {"中山.txt", "zhs", pinyin, true},
      {"中山.txt", "zhsh", pinyin, true},
      {"中山.txt", "zs", pinyin, true},
      {"中山.txt", "zhongshan", pinyin, true},
      {"中山.txt", "zhongshang", pinyin, false},
      // every reading of a heteronym
      {"长城", "cc", pinyin, true},
      {"长城", "zc", pinyin, true},
      {"长城", "changcheng", pinyin, true},
      {"长城", "zhangcheng", pinyin, true},
      {"长城", "zhancheng", pinyin, true},  // a beginning of zhang
      {"长南", "chanan", pinyin, true},     // cha, then nan: not the longest beginning
      {"重庆", "zhongqing", pinyin, true},
      {"重庆", "chongqing", pinyin, true},
      {"重庆", "cq", pinyin, true},
      {"银行", "yinhang", pinyin, true},
      {"银行", "yinxing", pinyin, true},
      {"银行", "yh", pinyin, true},
      {"银行", "yx", pinyin, true},
      {"银行", "yy", pinyin, false},
      // ü as v and as u
      {"绿色.png", "lvse", pinyin, true},
      {"绿色.png", "luse", pinyin, true},
      {"绿色.png", "ls", pinyin, true},
      {"女生", "nvsheng", pinyin, true},
      {"女生", "nusheng", pinyin, true},
      {"策略", "celve", pinyin, true},
      {"策略", "cel", pinyin, true},
      {"策略", "celue", pinyin, true},
      {"策略", "celüe", pinyin, false},  // readings are ASCII
      {"策略", "cel\xC3\xBC", pinyin, false},
      // literal characters among the pieces
      {"文件", "文j", pinyin, true},
      {"文件", "w件", pinyin, true},
      {"文件", "文件", pinyin, true},
      {"文件", "件", pinyin, true},
      {"文件", "件w", pinyin, false},
      {"文件", "文件夹", pinyin, false},
      // characters outside the Basic Multilingual Plane
      {"𠀀𠀁.txt", "hq", pinyin, true},
      {"𠀀𠀁.txt", "heqi.txt", pinyin, true},
      {"𪚥", "zhe", pinyin, true},
      {"𪚥", "𪚥", pinyin, true},
      {"😀文", "😀w", pinyin, true},
      {"😀文", "w😀", pinyin, false},
      // names mixing Latin, digits and Chinese
      {"Report2024年度总结.xlsx", "2024ndzj", pinyin, true},
      {"Report2024年度总结.xlsx", "rp2024n", pinyin, false},
      {"Report2024年度总结.xlsx", "report2024nian", pinyin, true},
      {"Report2024年度总结.xlsx", "t2024nd", pinyin, true},
      {"abc_文件_v2", "c_wj_v", pinyin, true},
      {"abc_文件_v2", "cwj", pinyin, false},
      {"readme.md", "readme", pinyin, true},
      {"readme.md", "rm", pinyin, false},
      // capitals and characters that lower-casing changes pass nothing
      {"文件", "WJ", pinyin, false},
      {"文件", "Wj", pinyin, false},
      {"Wj文件", "wj", pinyin, true},
      {"Wj文件", "Wj", pinyin, false},
      {"ΣΟΦΟΣ 文", "σοφος w", pinyin, true},  // the final sigma as the name lower-cases it
      {"ΣΟΦΟΣ 文", "σοφοσ w", pinyin, false},
      {"İ文", "i\u0307w", pinyin, true},
      {"İ文", "iw", pinyin, false},  // İ is two characters lower-cased: i alone is not its form
      {"İ", "i", pinyin, true},      // but the plain test still passes it
      {"\u212A文", "kw", pinyin, true},
      // the empty query passes every name
      {"文件", "", pinyin, true},
      {"", "", pinyin, true},
      {"", "w", pinyin, false},
      {"", "", pinyin_words, true},
      // spaces: literal without --words, a cut with it
      {"中 文", "z w", pinyin, true},
      {"中文", "z w", pinyin, false},
      {"中文", "z w", pinyin_words, true},
      {"中文", "w z", pinyin_words, true},
      {"中文", "  w   z ", pinyin_words, true},
      {"中文", "   ", pinyin_words, true},
      {"中文", "w x", pinyin_words, false},
      {"中文", "W z", pinyin_words, false},
      {"操作指南.docx", "zn docx", pinyin_words, true},
      {"操作指南.docx", "zn docx", pinyin, false},
      {"操作指南.docx", "指 操", words, true},
      {"操作指南.docx", "zn docx", words, false},
      {"Cat photo.JPG", "photo cat", words, true},
      {"Cat photo.JPG", "photo dog", words, false},
      {"Cat photo.JPG", "Cat", words, false},
      // queries past 64 bytes
      {"中华人民共和国中华人民共和国中华人民共和国.txt",
       "zhonghuarenmingongheguozhonghuarenmingongheguozhonghuarenmingongheguo.txt", pinyin, true},
      {"中华人民共和国中华人民共和国中华人民共和国.txt",
       "zhonghuarenmingongheguozhonghuarenmingongheguozhonghuarenmingonghegux.txt", pinyin, false},
      {"中华人民共和国中华人民共和国中华人民共和国.txt",
       "zhrmghgzhonghuarenmingongheguozhonghuarenmingongheguozhonghuarenmgheguo", pinyin, false},
      {"中华人民共和国中华人民共和国中华人民共和国.txt",
       "huarenmingongheguozhonghuarenmingongheguozhhuarenmingonghegz.txt", pinyin, false},
      {"中华人民共和国中华人民共和国中华人民共和国.txt",
       "huarenmingongheguozhonghuarenmingongheguozhonghrenmingongheg", pinyin, true},
      // bytes that are no character stand for themselves
      {"\xFF文", "\xFFw", pinyin, true},
      {"文\xFF", "w\xFF", pinyin, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::string(c.query));
    EXPECT_EQ(reference(c.name, c.query, c.matching), c.passes);
    const Verdicts got = verdicts(c.name, c.query, c.matching);
    EXPECT_EQ(got.told_ascii, c.passes);
    EXPECT_EQ(got.general, c.passes);
  }
}

// Random names of heteronyms, ü, literal Latin, digits, characters from outside the Basic
// Multilingual Plane and ones that lower-case specially, against queries spelled from them
// (pieces of runs, some changed) and made-up ones: the matcher, told and not told that a name
// is ASCII, agrees with the reference on every pair.
TEST(PinyinMatch, ManyNamesAgreeWithTheReference) {
  static const std::string_view parts[] = {
      "长", "重",     "行", "绿", "女", "略", "文", "件", "中", "山", "𠀀", "𪚥", "嗯", "Σ",
      "İ",  "\u212A", "a",  "B",  "z",  "h",  "n",  "g",  "1",  "_",  " ",  ".",  "é",  "😀"};
  std::mt19937 random(38);
  const auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
  const std::string_view changes = "zhgx ";
  const std::string_view letters = "zhcsngaeiouvlx W";
  std::size_t passing = 0;
  std::size_t tried = 0;
  for (int n = 0; n < 1500; ++n) {
    std::string name;
    const int length = static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) name += pick(parts);
    const auto characters = pieces_of(name);
    for (int q = 0; q < 12; ++q) {
      std::string query;
      if (!characters.empty() && random() % 4 != 0) {
        // Pieces of a run of the name's characters, now and then one changed.
        std::size_t c = random() % characters.size();
        const std::size_t run = 1 + random() % 4;
        for (std::size_t k = 0; k < run && c < characters.size(); ++k, ++c) {
          query += characters[c][random() % characters[c].size()];
        }
        if (random() % 5 == 0 && !query.empty()) query[random() % query.size()] = pick(changes);
      } else {
        const int count = static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) query += pick(letters);
      }
      for (const NameMatching matching : {pinyin, pinyin_words, words, NameMatching{}}) {
        SCOPED_TRACE(name + " / " + query);
        const bool expected = reference(name, query, matching);
        const Verdicts got = verdicts(name, query, matching);
        EXPECT_EQ(got.told_ascii, expected);
        EXPECT_EQ(got.general, expected);
        passing += expected;
        ++tried;
      }
    }
  }
  // Both verdicts are common, so the agreement says something.
  EXPECT_GT(passing, tried / 4);
  EXPECT_LT(passing, tried * 3 / 4);
}

// The matcher cuts the name's lower-case form by the lengths of each character's form alone:
// that holds where a character's form at the end of a word is as long as its other form.
TEST(PinyinMatch, AWordFinalFormIsAsLongAsTheOther) {
  std::size_t final_forms = 0;
  for (char32_t c = 0; c < lowercase_code_point_end; ++c) {
    const LowercaseEntry& entry = lowercase_entry(c);
    if ((entry.flags & lowercase_final_form) == 0) continue;
    ++final_forms;
    std::string alone;
    append_extended_utf8(alone, c);
    EXPECT_EQ(to_lower_full(alone).size(), entry.final_length) << static_cast<unsigned>(c);
  }
  EXPECT_GT(final_forms, 0u);
}

// The masks that tell at once which characters may begin a query agree with the readings,
// for every code point and letter.
TEST(PinyinMatch, InitialMasksAgreeWithTheReadings) {
  std::size_t set_bits = 0;
  for (char32_t c = 0; c < pinyin_code_point_end; ++c) {
    std::uint32_t initials = 0;
    for (const std::string& reading : pinyin_readings_of(c)) initials |= 1u << (reading[0] - 'a');
    for (unsigned letter = 0; letter < 26; ++letter) {
      const bool begins = pinyin_reading_begins_with(c, letter);
      set_bits += begins;
      if (begins != ((initials >> letter & 1) != 0)) {
        ADD_FAILURE() << static_cast<unsigned>(c) << " " << static_cast<char>('a' + letter) << " "
                      << begins << " " << initials;
      }
    }
  }
  EXPECT_GT(set_bits, 40000u);
}

TEST(PinyinMatch, HeteronymsHaveEveryReading) {
  struct Case {
    char32_t c;
    std::vector<std::string> some;
  };
  const Case cases[] = {
      {U'长', {"chang", "zhang"}}, {U'重', {"zhong", "chong"}},
      {U'行', {"xing", "hang"}},   {U'绿', {"lv", "lu"}},
      {U'略', {"lve", "lue"}},     {U'乐', {"le", "yue"}},
      {U'嗯', {"n", "ng"}},        {U'𪚥', {"zhe"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> readings = pinyin_readings_of(c.c);
    for (const std::string& reading : c.some) {
      EXPECT_NE(std::find(readings.begin(), readings.end(), reading), readings.end())
          << static_cast<unsigned>(c.c) << " " << reading;
    }
  }
  EXPECT_TRUE(pinyin_readings_of(U'a').empty());
  EXPECT_TRUE(pinyin_readings_of(U'😀').empty());
}

}  // namespace
}  // namespace chazhao::testing
