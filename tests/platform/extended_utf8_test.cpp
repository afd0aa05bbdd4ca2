#include "platform/extended_utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace chazhao {
namespace {

struct SequenceCase {
  std::string bytes;
  std::size_t length;  // of the sequence at position 0
};

TEST(ExtendedUtf8, SequenceLengthAtStart) {
  const SequenceCase cases[] = {
      {"a", 1},
      {std::string(1, '\0'), 1},
      {"\xC2\x80", 2},          // U+0080, the smallest two-byte form
      {"\xC4\x80", 2},          // Ā
      {"\xC0\x80", 0},          // overlong NUL
      {"\xC1\xBF", 0},          // overlong
      {"\xE0\xA0\x80", 3},      // U+0800
      {"\xE0\x9F\xBF", 0},      // overlong three-byte form
      {"\xE6\x96\x87", 3},      // 文
      {"\xED\xA0\x80", 3},      // U+D800, a lone high surrogate
      {"\xED\xBF\xBF", 3},      // U+DFFF
      {"\xEF\xBF\xBF", 3},      // U+FFFF
      {"\xF0\x90\x80\x80", 4},  // U+10000
      {"\xF0\x8F\xBF\xBF", 0},  // overlong four-byte form
      {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // no such lead byte
      {"\xFF", 0},
      {"\x80", 0},  // stray continuation byte
      {"\xBF", 0},
      {"\xC4", 0},  // cut short
      {"\xE6\x96", 0},
      {"\xF0\x90\x80", 0},
      {"\xE6\x41\x87", 0},  // continuation byte missing
      {"\xF0\x90\x80\x41", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(extended_utf8_sequence_length(c.bytes, 0), c.length)
        << "bytes of size " << c.bytes.size();
  }
}

TEST(ExtendedUtf8, SequenceLengthAtLaterPosition) {
  const std::string text =
      "ab\xE6\x96\x87"
      "c\xE6\x96";
  EXPECT_EQ(extended_utf8_sequence_length(text, 1), 1u);
  EXPECT_EQ(extended_utf8_sequence_length(text, 2), 3u);
  EXPECT_EQ(extended_utf8_sequence_length(text, 3), 0u);  // inside 文
  EXPECT_EQ(extended_utf8_sequence_length(text, 6), 0u);  // cut short by the end
  EXPECT_EQ(extended_utf8_sequence_length(text, text.size()), 0u);
}

TEST(ExtendedUtf8, WholeTexts) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii longer than eight bytes", true},
      {"C:/Program Files\\文件\xED\xB2\x80.txt", true},
      {"\xF0\x9F\x98\x80 emoji", true},
      // A bad byte after a long ASCII run, checked past the eight-byte fast path.
      {"0123456789abcdef\x80", false},
      {"01234567\xC0\x80", false},
      {"0123456789abcde\xE6\x96", false},
      {"\xE6\x96\x87\xE6\x96", false},
      {"abc\xF4\x90\x80\x80xyz", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_extended_utf8(c.text), c.valid) << c.text;
  }
}

// The whole-text check and the per-sequence one accept the same texts: random mixes of ASCII
// runs, good sequences and broken bytes, at every alignment to the eight-byte steps.
TEST(ExtendedUtf8, WholeTextAgreesWithSequenceBySequence) {
  static const std::string_view pieces[] = {"a",
                                            "0123456789",
                                            "\xC3\xA9",
                                            "\xE6\x96\x87",
                                            "\xED\xA0\x80",
                                            "\xF0\x9F\x98\x80",
                                            "\xE0\xA4\x85",
                                            "\x80",
                                            "\xC0\xAF",
                                            "\xC1\xBF",
                                            "\xC3",
                                            "\xE6\x96",
                                            "\xE0\x9F\xBF",
                                            "\xF0\x8F\xBF\xBF",
                                            "\xF4\x90\x80\x80",
                                            "\xF5",
                                            "\xFF"};
  std::mt19937 random(5);
  for (int round = 0; round < 40000; ++round) {
    std::string text;
    // Short texts, and long ones whose sequences cross the sixteen-byte steps, all good but
    // for at most one piece.
    const int count = static_cast<int>(round % 2 == 0 ? random() % 6 : random() % 40);
    const int odd_one = random() % 2 == 0 ? static_cast<int>(random() % 40) : -1;
    for (int i = 0; i < count; ++i) {
      const std::size_t mostly_ascii = random() % 4 == 0 ? random() % 7 : random() % 2;
      text += pieces[i == odd_one ? random() % std::size(pieces)
                                  : (round % 4 == 1 ? random() % 7 : mostly_ascii)];
    }
    bool valid = true;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t length = extended_utf8_sequence_length(text, pos);
      if (length == 0) {
        valid = false;
        break;
      }
      pos += length;
    }
    ASSERT_EQ(is_extended_utf8(text), valid) << round;
  }
}

#if defined(__SSE2__)
// The look at a short text never calls valid what is not, and calls valid every text of ASCII
// and two- and three-byte sequences other than those of E0, whatever bytes follow it.
TEST(ExtendedUtf8, ALookAtAShortTextAgreesWithTheWholeCheck) {
  struct Piece {
    std::string_view bytes;
    bool covered;  // the look finds a text of such pieces valid
  };
  static const Piece pieces[] = {
      {"a", true},
      {"0123456", true},
      {"\xC3\xA9", true},
      {"\xE6\x96\x87", true},
      {"\xED\xA0\x80", true},
      {"\xEF\xBF\xBF", true},
      {"\xE0\xA0\x80", false},
      {"\xF0\x9F\x98\x80", false},
      {"\x80", false},
      {"\xC0\xAF", false},
      {"\xC1\xBF", false},
      {"\xC3", false},
      {"\xE6\x96", false},
      {"\xE0\x9F\xBF", false},
      {"\xF0\x9F\x98", false},
      {"\xF5", false},
      {"\xFF", false},
  };
  std::mt19937 random(17);
  for (int round = 0; round < 50000; ++round) {
    std::string text;
    bool covered = true;
    while (true) {
      const Piece& piece = pieces[random() % 3 == 0 ? random() % std::size(pieces) : random() % 6];
      if (text.size() + piece.bytes.size() >= 32 || random() % 8 == 0) break;
      text += piece.bytes;
      covered = covered && piece.covered;
    }
    unsigned char room[64];
    for (unsigned char& byte : room) byte = static_cast<unsigned char>(random());
    std::memcpy(room, text.data(), text.size());
    const ShortTextLook look = look_at_short_text(room, text.size());
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    ASSERT_EQ(look.ascii, ascii) << round;
    if (look.valid) {
      ASSERT_TRUE(is_extended_utf8(text)) << round;
    }
    if (covered) {
      ASSERT_TRUE(look.valid) << round;
    }
  }
}
#endif

}  // namespace
}  // namespace chazhao
