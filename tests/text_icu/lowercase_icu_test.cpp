#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/extended_utf8.h"
#include "search/text_match.h"

namespace chazhao {
namespace {

// Extended UTF-8 (surrogates in their three-byte form) to UTF-16, for valid input only.
std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// UTF-16 back to extended UTF-8: pairs join, unpaired surrogates keep their own code point.
std::string to_utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    append_extended_utf8(out, c);
  }
  return out;
}

// ICU's lower-casing in the root locale, which applies no language's rules.
std::string icu_lower(std::string_view text) {
  const std::u16string source = to_utf16(text);
  std::vector<UChar> target(source.size() * 3 + 8);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length = u_strToLower(target.data(), static_cast<int32_t>(target.size()),
                                      reinterpret_cast<const UChar*>(source.data()),
                                      static_cast<int32_t>(source.size()), "", &error);
  EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
  return to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(target.data()),
                                     static_cast<std::size_t>(length)));
}

std::string hex(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char byte : text) {
    const auto b = static_cast<unsigned char>(byte);
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

// A different Unicode version on either side would show up below as a flood of differences.
TEST(LowercaseAgainstIcu, BothUseTheSameUnicodeVersion) {
  std::ifstream in(CHAZHAO_UNICODE_DATA_DIR "/DerivedCoreProperties.txt");
  std::string first_line;
  ASSERT_TRUE(std::getline(in, first_line));
  UVersionInfo version;
  u_getUnicodeVersion(version);
  const std::string icu_version = std::to_string(version[0]) + "." + std::to_string(version[1]) +
                                  "." + std::to_string(version[2]);
  EXPECT_NE(first_line.find("-" + icu_version + ".txt"), std::string::npos)
      << "data files: " << first_line << ", ICU: " << icu_version;
}

TEST(LowercaseAgainstIcu, EveryCodePointAlone) {
  int differences = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string text;
    append_extended_utf8(text, c);
    const std::string ours = to_lower_full(text);
    const std::string icu = icu_lower(text);
    if (ours != icu && ++differences <= 20) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": ours " << hex(ours)
                    << "ICU " << hex(icu);
    }
  }
  EXPECT_EQ(differences, 0);
}

// Capital sigma between every pair of neighbours of up to two characters on each side: cased
// ones, case-ignorable ones, ones that are both, and ones that are neither.
TEST(LowercaseAgainstIcu, SigmaInItsContexts) {
  const std::vector<std::string> neighbours = {
      "A",      "ω",      "Σ",                       // cased
      "'",      ".",      "\u0308", "\u00AD",        // case-ignorable
      "\u02B0", "\u0345",                            // cased and case-ignorable
      " ",      "1",      "中",     "\xED\xA0\x80",  // neither (the last an unpaired surrogate)
  };
  std::vector<std::string> sides = {""};
  for (const auto& a : neighbours) {
    sides.push_back(a);
    for (const auto& b : neighbours) sides.push_back(a + b);
  }
  int differences = 0;
  int compared = 0;
  for (const auto& before : sides) {
    for (const auto& after : sides) {
      const std::string text = before + "Σ" + after;
      ++compared;
      const std::string ours = to_lower_full(text);
      const std::string icu = icu_lower(text);
      if (ours != icu && ++differences <= 20) {
        ADD_FAILURE() << hex(text) << ": ours " << hex(ours) << "ICU " << hex(icu);
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << compared;
}

}  // namespace
}  // namespace chazhao
