#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/extended_utf8.h"
#include "search/text_match.h"

namespace chazhao {
namespace {

// Extended UTF-8: surrogates get their three-byte form, as the index keeps them.
std::string utf8(char32_t c) {
  std::string out;
  append_extended_utf8(out, c);
  return out;
}

struct LowerCase {
  const char* what;
  std::string_view text;
  std::string_view lowered;
};

TEST(ToLowerFull, MapsCharactersAndContexts) {
  const LowerCase cases[] = {
      {"ASCII", "HeLLo World_1.TXT", "hello world_1.txt"},
      {"empty", "", ""},
      {"dotted capital I becomes two characters", "İstanbul", "i\u0307stanbul"},
      {"sharp s stays", "ß", "ß"},
      {"capital sharp s", "\u1E9E", "ß"},
      {"CJK unchanged, ASCII after it lowered", "中文报告ABC", "中文报告abc"},
      {"Kelvin sign shrinks to one byte", "\u212A", "k"},
      {"ohm sign", "\u2126", "ω"},
      {"mapping that grows", "\u023A", "\u2C65"},
      {"four-byte letters", "\U00010400", "\U00010428"},
      {"sigma ending a word", "ΑΣ", "ας"},
      {"sigma inside a word", "ΑΣΑ", "ασα"},
      {"sigma alone", "Σ", "σ"},
      {"sigma at the start", "ΣΑ", "σα"},
      {"mark after sigma is skipped", "ΑΣ\u0308", "ας\u0308"},
      {"mark before sigma is skipped", "Α\u0308Σ", "α\u0308ς"},
      {"apostrophe before sigma is skipped", "A'Σ", "a'ς"},
      {"apostrophe with nothing cased before", "'Σ", "'σ"},
      {"space ends the word", "ΑΣ ΑΣ", "ας ας"},
      {"dot is case-ignorable, so a letter after it continues the word", "ΑΣ.txt", "ασ.txt"},
      {"digit ends the word", "ΑΣ1", "ας1"},
      {"several sigmas", "ΣΣΣ", "σσς"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower_full(c.text), c.lowered) << c.what;
  }
}

TEST(ToLowerFull, PassesSurrogatesAndBrokenBytesThrough) {
  const LowerCase cases[] = {
      {"unpaired high surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"unpaired low surrogate between letters",
       "A\xED\xB0\x80"
       "B",
       "a\xED\xB0\x80"
       "b"},
      {"a surrogate is not cased: sigma after it is not final", "\xED\xB0\x80Σ", "\xED\xB0\x80σ"},
      {"stray byte",
       "A\xFF"
       "B",
       "a\xFF"
       "b"},
      {"cut-off sequence at the end", "Ä\xC3", "ä\xC3"},
      {"cut-off sequence before ASCII",
       "\xE4\xB8"
       "AB",
       "\xE4\xB8"
       "ab"},
      {"overlong encoding of a slash",
       "\xC0\xAF"
       "X",
       "\xC0\xAF"
       "x"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80Σ", "\xF4\x90\x80\x80σ"},
      {"broken byte ends a word", "ΑΣ\xFF", "ας\xFF"},
      {"lone continuation byte", "\x80Ä", "\x80ä"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower_full(c.text), c.lowered) << c.what;
  }
}

// contains_lowercased settles some queries without lower-casing; these hold those claims to the
// tables: no character lower-cases to anything holding an ASCII capital, and ASCII lower-cases
// to ASCII the same way inside and outside non-ASCII text. Nor does any lower-case form hold a
// character that lower-casing changes, so a query holding one matches no name. Outside ASCII
// only İ and the Kelvin sign lower-case to anything holding ASCII, so an ASCII query is
// found in place in every other name; and so is one that also holds ideographs, kana or Hangul.
TEST(ToLowerFull, TablesKeepTheFastPathsExact) {
  for (char32_t c = 0; c < 0x110000; ++c) {
    const std::string lowered = to_lower_full(utf8(c));
    ASSERT_EQ(to_lower_full(lowered), lowered) << "U+" << std::hex << static_cast<unsigned>(c);
    for (const char byte : lowered) {
      ASSERT_FALSE(byte >= 'A' && byte <= 'Z') << "U+" << std::hex << static_cast<unsigned>(c);
    }
    if (c >= 0x80 && c != 0x130 && c != 0x212A) {
      for (const char byte : lowered) {
        ASSERT_GE(static_cast<unsigned char>(byte), 0x80u)
            << "U+" << std::hex << static_cast<unsigned>(c);
      }
    }
    // A query of such characters is found in place: they lower-case to themselves, and no
    // other character's lower-case form holds them.
    if (lowers_only_to_itself(c)) {
      ASSERT_EQ(lowered, utf8(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    } else if (lowered != utf8(c)) {
      for (std::size_t i = 0; i < lowered.size();) {
        const ExtendedUtf8Character part = decode_extended_utf8(lowered, i);
        ASSERT_GT(part.length, 0u);
        ASSERT_FALSE(lowers_only_to_itself(part.code_point))
            << "U+" << std::hex << static_cast<unsigned>(c);
        i += part.length;
      }
    }
    if (c < 0x80) {
      ASSERT_EQ(lowered.size(), 1u) << static_cast<unsigned>(c);
      ASSERT_LT(static_cast<unsigned char>(lowered[0]), 0x80u) << static_cast<unsigned>(c);
      ASSERT_EQ(to_lower_full(utf8(c) + "é"), lowered + "é") << static_cast<unsigned>(c);
    }
  }
}

}  // namespace
}  // namespace chazhao
