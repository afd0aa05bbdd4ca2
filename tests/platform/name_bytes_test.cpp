#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/extended_utf8.h"
#include "platform/path_text.h"

namespace chazhao {
namespace {

struct NameCase {
  std::string bytes;  // a Linux file name as the kernel holds it
  std::string text;   // the same name as program text
};

TEST(NameBytes, MapsEachBadByteAndTheBackslashToItsOwnSurrogate) {
  const NameCase cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xE6\x96\x87\xE4\xBB\xB6.docx", "\xE6\x96\x87\xE4\xBB\xB6.docx"},  // 文件.docx stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                            // four-byte form stays
      {"a\\b",
       "a\xED\xB1\x9C"
       "b"},  // backslash
      // Control bytes, a line break among them: a result stays one line.
      {"a\nb",
       "a\xED\xB0\x8A"
       "b"},
      {"\x01\x1F", "\xED\xB0\x81\xED\xB0\x9F"},
      {"\x1B]0;T\x07", "\xED\xB0\x9B]0;T\xED\xB0\x87"},
      {"\x20\x7F", "\x20\x7F"},  // space and DEL are allowed on Windows and stay
      {"\x80", "\xED\xB2\x80"},
      {"\xFF", "\xED\xB3\xBF"},
      {"caf\xE9", "caf\xED\xB3\xA9"},            // Latin-1 é
      {"\xE6\x96", "\xED\xB3\xA6\xED\xB2\x96"},  // a sequence cut short
      {"\xC0\xAF", "\xED\xB3\x80\xED\xB2\xAF"},  // overlong slash
      // A surrogate form among the raw bytes is escaped byte by byte, never kept, or it
      // would read back as the escape of a different byte.
      {"\xED\xB2\x80", "\xED\xB3\xAD\xED\xB2\xB2\xED\xB2\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_from_bytes(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(bytes_from_name(c.text), c.bytes) << c.bytes;
  }
}

TEST(NameBytes, EveryByteStringRoundTripsThroughValidProgramText) {
  std::mt19937 random(20240611);
  // Mostly bytes that make trouble: high bytes, lead bytes, ED, backslash, control bytes.
  const std::string alphabet = "a\\\n\x1F\x80\xBF\xC2\xC3\xE6\xED\xA0\xB0\xB2\xB3\xF0\x9F\xFF";
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 12, '\0');
    for (char& byte : bytes) {
      byte = (round % 2 == 0) ? alphabet[random() % alphabet.size()]
                              : static_cast<char>(1 + random() % 255);
    }
    const std::string text = name_from_bytes(bytes);
    ASSERT_TRUE(is_extended_utf8(text)) << round;
    ASSERT_EQ(text.find('\\'), std::string::npos) << round;
    ASSERT_EQ(
        text.find_first_of("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
                           "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"),
        std::string::npos)
        << round;
    ASSERT_EQ(bytes_from_name(text), bytes) << round;
  }
}

TEST(NameBytes, PathsConvertComponentByComponent) {
  const std::string raw = "/tmp/caf\xE9/a\\b";
  const std::string text = text_from_path(raw);
  EXPECT_EQ(text,
            "/tmp/caf\xED\xB3\xA9/a\xED\xB1\x9C"
            "b");
  EXPECT_EQ(path_from_text(text).native(), raw);
}

}  // namespace
}  // namespace chazhao
