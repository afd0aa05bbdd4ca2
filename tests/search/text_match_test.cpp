#include "search/text_match.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace chazhao {
namespace {

struct ContainsCase {
  std::string_view candidate;
  std::string_view query;
  bool expected;
};

TEST(ContainsLowercased, MatchesQueryAsTypedInLowerCaseName) {
  const ContainsCase cases[] = {
      {"Report.PDF", "report.pdf", true},
      {"Report.PDF", "port.p", true},
      {"Report.PDF", "reports", false},
      {"REPORT", "report", true},
      {"REPORT", "reportx", false},
      {"Report.PDF", ".pdf", true},
      {"AAAB", "aab", true},
      {"xABABC", "abc", true},
      {"ABAB", "abb", false},
      {"ÄAAB", "aab", true},
      {"ÄABAB", "abb", false},
      {"abc", "", true},
      {"", "", true},
      {"", "a", false},
      // A query holding a character that lower-casing changes matches nothing.
      {"Report.PDF", "Report", false},
      {"ΑΣ", "Σ", false},
      {"kelvin", "\u212A", false},
      // Special cases of the lower-case form.
      {"İstanbul", "i\u0307stanbul", true},
      {"İstanbul", "istanbul", false},
      {"ΟΔΟΣ", "οδος", true},
      {"ΟΔΟΣ", "οδοσ", false},
      {"ΟΔΟΣΑ", "οδοσα", true},
      {"ΑΣ\u0308", "ας", true},
      {"Α\u0308Σ", "ς", true},
      {"Ο'Σ", "ο'ς", true},
      {"Σ", "σ", true},
      {"STRASSE", "straße", false},
      {"Straße", "straße", true},
      {"Straße", "ss", false},
      {"\u212Aelvin", "kelvin", true},
      // CJK and mixed names.
      {"中文报告ABC.doc", "报告abc", true},
      {"中文报告ABC.doc", "报表", false},
      {"猫", "猫猫", false},
      // The query is not trimmed: a line break or space in it must be in the name.
      {"report", "report\n", false},
      {"report", " report", false},
      {"a\nB", "a\nb", true},
      // Unpaired surrogates are characters of the name like any other.
      {"X\xED\xA0\x80Y", "\xED\xA0\x80y", true},
      {"X\xED\xA0\x80Y", "\xED\xA0\x81y", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(contains_lowercased(c.candidate, c.query), c.expected)
        << "candidate \"" << c.candidate << "\" query \"" << c.query << "\"";
  }
}

// In long texts (paragraphs, cells) the two characters that lower-case to ASCII are looked
// for sixteen bytes at a time: they must be found at every place, also across those blocks,
// beside characters with the same lead bytes (ą is C4 85, “ is E2 80 9C).
TEST(ContainsLowercased, FindsKelvinSignAndCapitalIAtEveryPlaceOfALongText) {
  for (std::size_t before = 0; before < 40; ++before) {
    std::string padding;
    for (std::size_t i = 0; i < before; ++i) padding += i % 3 == 0 ? "\u201C" : "ą";
    padding.resize(before, 'x');
    const std::string tail = " 文件 report “ą”";
    EXPECT_TRUE(contains_lowercased(padding + "\u212Aelvin" + tail, "kelvin")) << before;
    EXPECT_TRUE(contains_lowercased(padding + "\u0130d" + tail, "i\u0307d")) << before;
    EXPECT_FALSE(contains_lowercased(padding + "Kelvin" + tail, "k\u212A")) << before;
    EXPECT_FALSE(contains_lowercased(padding + "\u2129elvin" + tail, "kelvin")) << before;
    // Cut short at the end: the lead bytes of the Kelvin sign alone.
    EXPECT_FALSE(contains_lowercased(padding + tail + "\xE2\x84", "k")) << before;
  }
}

// The lower-case form is kept between calls; a longer earlier name must leave nothing behind.
TEST(ContainsLowercased, EarlierCandidateLeavesNothingBehind) {
  for (const std::string_view query : {"tail", "ä tail"}) {
    EXPECT_TRUE(contains_lowercased("A LONG NAME WITH Ä TAIL", query));
    EXPECT_FALSE(contains_lowercased("ä", query));
    EXPECT_FALSE(contains_lowercased("a", query));
  }
}

TEST(ExtensionOf, TakesThePartFromTheLastDot) {
  const struct {
    std::string_view name;
    std::string_view extension;
  } cases[] = {
      {"a.tar.gz", ".gz"},  {".jpg", ""},   {"a.", "."}, {"..jpg", ""}, {"a..b", ".b"},
      {"noext", ""},        {"", ""},       {".", ""},   {"...", ""},   {"a.b.", "."},
      {"照片.JPG", ".JPG"}, {".x.y", ".y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extension_of(c.name), c.extension) << c.name;
  }
}

TEST(LowerExtension, LowerCasesTheExtensionOnly) {
  const struct {
    std::string_view name;
    std::string_view extension;
  } cases[] = {
      {"照片.JPG", ".jpg"}, {"A.TAR.GZ", ".gz"}, {".JPG", ""}, {"X.İ", ".i\u0307"}, {"FILE.", "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lower_extension(c.name), c.extension) << c.name;
  }
}

TEST(ResultPath, JoinsFolderAndNameAsTheyStand) {
  const struct {
    std::string_view dirpath;
    std::string_view name;
    std::string_view path;
  } cases[] = {
      {"C:/", "a", "C://a"},
      {"C:/Windows\\System32", "cmd.exe", "C:/Windows\\System32/cmd.exe"},
      {"D:/照片", "猫.jpg", "D:/照片/猫.jpg"},
      {"C:/x", "", "C:/x/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(result_path(c.dirpath, c.name), c.path);
  }
}

}  // namespace
}  // namespace chazhao
