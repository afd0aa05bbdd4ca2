#include "platform/tcl_text.h"

#include <gtest/gtest.h>

#include <string>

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
