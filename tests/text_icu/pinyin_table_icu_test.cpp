#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/pinyin_match.h"

namespace chazhao {
namespace {

// A reading as Unihan writes it, in ASCII: decomposed by ICU, its tone marks dropped, ü as v
// and as u.
std::set<std::string> ascii_forms(const std::string& reading) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  EXPECT_TRUE(U_SUCCESS(status));
  const icu::UnicodeString decomposed =
      nfd->normalize(icu::UnicodeString::fromUTF8(reading), status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::string base;
  std::vector<std::size_t> umlauts;
  for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
    const UChar32 c = decomposed.char32At(i);
    if (c >= 'a' && c <= 'z') {
      base += static_cast<char>(c);
    } else if (c == 0x0308 && !base.empty() && base.back() == 'u') {
      umlauts.push_back(base.size() - 1);
    } else {
      EXPECT_TRUE(c >= 0x0300 && c <= 0x030C) << reading << " holds U+" << std::hex << c;
    }
  }
  std::string with_v = base;
  for (const std::size_t at : umlauts) with_v[at] = 'v';
  return {base, with_v};
}

// The readings of every character in the four fields, read from the file the build read.
std::map<char32_t, std::set<std::string>> readings_of_the_data() {
  std::ifstream in(CHAZHAO_UNIHAN_READINGS_TEXT);
  EXPECT_TRUE(in) << CHAZHAO_UNIHAN_READINGS_TEXT;
  const std::set<std::string> fields = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013"};
  std::map<char32_t, std::set<std::string>> readings;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream columns(line);
    std::string code_point;
    std::string field;
    std::string value;
    std::getline(columns, code_point, '\t');
    std::getline(columns, field, '\t');
    std::getline(columns, value);
    if (fields.count(field) == 0) continue;
    const auto c = static_cast<char32_t>(std::stoul(code_point.substr(2), nullptr, 16));
    // kMandarin: readings apart by spaces; the others: entries "places:reading,reading".
    std::istringstream entries(value);
    for (std::string entry; entries >> entry;) {
      std::istringstream list(entry.substr(entry.find(':') + 1));
      for (std::string reading; std::getline(list, reading, ',');) {
        for (const std::string& form : ascii_forms(reading)) readings[c].insert(form);
      }
    }
  }
  return readings;
}

// Every code point has exactly the readings the data gives it, no more and no fewer.
TEST(PinyinTable, HoldsEveryReadingOfTheDataAndNoOther) {
  const auto expected = readings_of_the_data();
  ASSERT_GT(expected.size(), 40000u);
  std::size_t with_readings = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    const std::vector<std::string> got = pinyin_readings_of(c);
    const auto it = expected.find(c);
    const std::set<std::string> wanted =
        it == expected.end() ? std::set<std::string>{} : it->second;
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), wanted)
        << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(got.size(), wanted.size())
        << "U+" << std::hex << static_cast<unsigned>(c) << ": a reading twice";
    with_readings += !got.empty();
  }
  EXPECT_EQ(with_readings, expected.size());
}

}  // namespace
}  // namespace chazhao
