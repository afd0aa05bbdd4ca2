// Conversions between Windows' UTF-16 names and program text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/path_text.h"
#include "platform/win32_code_page.h"
#include "platform/win32_wide_text.h"

namespace chazhao {
namespace {

// One name in both forms. The program's text is UTF-8 extended so that an unpaired surrogate keeps
// its own three-byte form.
struct NameCase {
  const char* label;
  std::wstring wide;
  std::string text;
};

// A proper pair joins into one code point: D83D DE00 is U+1F600, four bytes in the text. A
// surrogate without its partner, or a low one before a high one, is encoded alone, as D800 becomes
// ED A0 80, and must come back as the same unit.
TEST(WideText, NamesConvertBothWaysWithoutLoss) {
  const NameCase cases[] = {
      {"ascii", L"report.docx", "report.docx"},
      {"chinese", L"\u6587\u4ef6\u67e5\u627e.txt",
       "\xE6\x96\x87\xE4\xBB\xB6\xE6\x9F\xA5\xE6\x89\xBE.txt"},
      {"pair", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00)}, "a\xF0\x9F\x98\x80"},
      {"lone high", std::wstring{L'x', wchar_t(0xD800), L'y'}, "x\xED\xA0\x80y"},
      {"lone low", std::wstring{wchar_t(0xDC00)}, "\xED\xB0\x80"},
      {"low before high", std::wstring{wchar_t(0xDFFF), wchar_t(0xDBFF)},
       "\xED\xBF\xBF\xED\xAF\xBF"},
      {"high at the end", std::wstring{L'a', wchar_t(0xDBFF)}, "a\xED\xAF\xBF"},
      {"two bytes", L"\u00e9", "\xC3\xA9"},
      {"empty", L"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(text_from_wide(c.wide), c.text);
    EXPECT_EQ(wide_from_text(c.text), c.wide);
    EXPECT_EQ(text_from_path(path_from_text(c.text)), c.text);
  }
}

TEST(WideText, BytesThatStartNoSequenceBecomeReplacementCharacters) {
  EXPECT_EQ(wide_from_text("a\xFF"
                           "b"),
            (std::wstring{L'a', wchar_t(0xFFFD), L'b'}));
  // Each byte is replaced on its own: a three-byte sequence cut after two gives two replacements,
  // and the overlong form of a slash gives two as well, not a slash.
  EXPECT_EQ(wide_from_text("\xE6\x96"), (std::wstring{wchar_t(0xFFFD), wchar_t(0xFFFD)}));
  EXPECT_EQ(wide_from_text("\xC0\xAF"), (std::wstring{wchar_t(0xFFFD), wchar_t(0xFFFD)}));
}

TEST(WideText, LongPathsTakeTheLiteralForm) {
  const struct {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"C:/Windows/System32", L"\\\\?\\C:\\Windows\\System32"},
      {L"C:\\a\\.\\b\\..\\c", L"\\\\?\\C:\\a\\c"},
      {L"C:\\a\\\\b\\", L"\\\\?\\C:\\a\\b"},
      {L"d:\\", L"\\\\?\\d:\\"},
      {L"relative\\name", L"relative\\name"},
      {L"\\\\?\\C:\\a\\..\\b", L"\\\\?\\C:\\a\\..\\b"},
      {L"\u76d8\u76ee\u5f55.pkl", L"\u76d8\u76ee\u5f55.pkl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(long_path_of(c.path), c.expected) << std::filesystem::path(c.path).string();
  }
}

TEST(AnsiCodePage, ThemeNamesRoundTripThroughTheCodePage) {
  // ASCII is the same in every ANSI code page; a character the page has comes back as it was.
  EXPECT_EQ(ansi_from_text("vapor"), "vapor");
  EXPECT_EQ(text_from_ansi("darkly"), "darkly");
  EXPECT_EQ(text_from_ansi(""), "");
  const std::string e_acute = "caf\xC3\xA9";  // in cp1252 and cp936 alike
  // The byte values belong to one code page, so they are compared only when that page is the
  // active one.
  if (GetACP() == 1252) {
    EXPECT_EQ(ansi_from_text(e_acute), "caf\xE9");
  }
  if (GetACP() == 936) {
    EXPECT_EQ(ansi_from_text("\xE6\x96\x87"), "\xCE\xC4");
  }
  EXPECT_EQ(text_from_ansi(ansi_from_text(e_acute)), e_acute);
}

}  // namespace
}  // namespace chazhao
