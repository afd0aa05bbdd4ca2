#include "platform/tcl_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {
namespace {

using namespace std::string_literals;

struct TclTextCase {
  const char* what;
  std::string program;  // the program's extended UTF-8
  std::string tcl;      // Tcl 8.6's own form of the same text
};

const TclTextCase cases[] = {
    {"ascii", "C://a.txt", "C://a.txt"},
    {"cjk", "C:/文件/表格.xlsx", "C:/文件/表格.xlsx"},
    {"emoji becomes a surrogate pair", "x\xF0\x9F\x98\x80y", "x\xED\xA0\xBD\xED\xB8\x80y"},
    {"highest code point", "\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"},
    {"lone high surrogate stays", "a\xED\xA0\xBDz", "a\xED\xA0\xBDz"},
    {"lone low surrogate stays", "a\xED\xB8\x80z", "a\xED\xB8\x80z"},
    {"low before high is no pair", "\xED\xB8\x80\xED\xA0\xBD", "\xED\xB8\x80\xED\xA0\xBD"},
    {"undecodable byte of a name", "n\xED\xB2\x80.txt", "n\xED\xB2\x80.txt"},
    // Side by side on the Tcl side they would be one character: a word joiner keeps them apart.
    {"lone high then lone low stay apart", "a\xED\xA0\xBD\xED\xB8\x80z",
     "a\xED\xA0\xBD\xE2\x81\xA0\xED\xB8\x80z"},
    {"word joiners between lone halves gain one", "\xED\xA0\xBD\xE2\x81\xA0\xED\xB8\x80",
     "\xED\xA0\xBD\xE2\x81\xA0\xE2\x81\xA0\xED\xB8\x80"},
    {"a word joiner anywhere else stays", "\xE2\x81\xA0\xED\xA0\xBD\xE2\x81\xA0z",
     "\xE2\x81\xA0\xED\xA0\xBD\xE2\x81\xA0z"},
    {"lone high, word joiner, pair", "\xED\xA0\xBD\xE2\x81\xA0\xF0\x9F\x98\x80",
     "\xED\xA0\xBD\xE2\x81\xA0\xED\xA0\xBD\xED\xB8\x80"},
    {"nul", "a\0b"s,
     "a\xC0\x80"
     "b"},
    {"empty", "", ""},
};

TEST(TclText, ConvertsToTclFormAndBack) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(to_tcl_text(c.program), c.tcl);
    EXPECT_EQ(from_tcl_text(c.tcl), c.program);
  }
}

// Tcl joins a high half and the low half right after it into one character, and may hand it
// back in four bytes: what it does to every pair in the text it was given.
std::string as_tcl_joins_pairs(std::string_view tcl) {
  std::string joined;
  for (std::size_t at = 0; at < tcl.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(tcl[at + i]); };
    if (tcl.size() - at >= 6 && byte(0) == 0xED && (byte(1) & 0xF0) == 0xA0 && byte(3) == 0xED &&
        (byte(4) & 0xF0) == 0xB0) {
      const char32_t high = 0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
      const char32_t low = 0xD000 | ((byte(4) & 0x3F) << 6) | (byte(5) & 0x3F);
      const char32_t c = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      joined += static_cast<char>(0xF0 | (c >> 18));
      joined += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      joined += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      joined += static_cast<char>(0x80 | (c & 0x3F));
      at += 6;
    } else {
      joined += tcl[at++];
    }
  }
  return joined;
}

TEST(TclText, EveryTextComesBackFromTclAsItWent) {
  // Every text of up to six of these pieces, in every order: the pieces that meet at the
  // boundary between the halves, the pair breaker and characters above U+FFFF.
  const std::string pieces[] = {"a",
                                "\xED\xA0\xBD",       // lone high half
                                "\xED\xB8\x80",       // lone low half
                                "\xE2\x81\xA0",       // word joiner
                                "\xF0\x9F\x98\x80"};  // above U+FFFF
  std::size_t checked = 0;
  std::vector<std::size_t> at(6, 0);
  for (std::size_t length = 0; length <= at.size(); ++length) {
    std::fill(at.begin(), at.end(), 0);
    while (true) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += pieces[at[i]];
      const std::string tcl = to_tcl_text(text);
      ASSERT_EQ(from_tcl_text(tcl), text) << testing::PrintToString(text);
      ASSERT_EQ(from_tcl_text(as_tcl_joins_pairs(tcl)), text) << testing::PrintToString(text);
      ++checked;
      std::size_t i = 0;
      while (i < length && ++at[i] == std::size(pieces)) at[i++] = 0;
      if (i == length) break;
    }
  }
  EXPECT_EQ(checked, 1u + 5 + 25 + 125 + 625 + 3125 + 15625);
}

TEST(TclText, FourByteFormFromTclIsKept) {
  // Tcl 8.6.13 hands back a character above U+FFFF in four bytes when it received it so.
  EXPECT_EQ(from_tcl_text("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(TclText, StrayBytesNeverReachTclRaw) {
  // Not program text; it must still become well-formed text on the Tcl side.
  EXPECT_EQ(to_tcl_text("a\xFF"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(to_tcl_text("\xC3"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace chazhao
