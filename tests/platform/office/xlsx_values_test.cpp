/*
 * Checks the conversions between stored spreadsheet values and text: doubles to number text,
 * serial days to date text, format codes and ids to a date-or-not answer, and cell addresses to
 * row and column and back. Each test runs a table of inputs through the functions directly,
 * without a workbook. The tests share no state, so their order does not matter.
 */
#include "platform/office/xlsx_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace chazhao {
namespace {

TEST(XlsxValues, NumbersShowTheirShortestRoundTripForm) {
  const std::vector<std::pair<double, std::string>> cases = {
      {3120, "3120"},
      {0.1, "0.1"},
      {1e-05, "0.00001"},
      {-2.5, "-2.5"},
      {0.30000000000000004, "0.30000000000000004"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {1e-8, "1e-08"},
      {-0.0, "0"},
      {100000000, "100000000"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(number_text(value), text) << value;
    // Exact equality is meant: the text must carry enough digits to give back the same double.
    // -0.0 passes as "0" because the two zeros compare equal.
    EXPECT_EQ(std::stod(number_text(value)), value) << "round trip of " << text;
  }
}

TEST(XlsxValues, SerialDaysBecomeDatesInBothSystems) {
  struct Case {
    double serial;
    bool date1904;
    std::optional<std::string> text;
  };
  // The 1900 system counts a 29 February 1900 that never existed, as serial 60. The 1904 system
  // starts at 0 and runs 1462 days behind: 43538.75 there is 45000.75 here.
  const std::vector<Case> cases = {
      {1, false, "1900-01-01 00:00:00"},
      {59, false, "1900-02-28 00:00:00"},
      {60, false, "1900-02-29 00:00:00"},
      {61, false, "1900-03-01 00:00:00"},
      {45000.5, false, "2023-03-15 12:00:00"},
      {0.25, false, "1900-01-00 06:00:00"},
      {44197.999999999, false, "2021-01-02 00:00:00"},  // rounds to the next midnight
      {2958465, false, "9999-12-31 00:00:00"},
      {2958466, false, std::nullopt},
      {-1, false, std::nullopt},
      {0, true, "1904-01-01 00:00:00"},
      {43538.75, true, "2023-03-15 18:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_text(c.serial, c.date1904), c.text) << c.serial << " 1904=" << c.date1904;
  }
}

TEST(XlsxValues, DateFormatsAreToldFromNumberFormats) {
  // A d inside quotes, after a backslash or in a bracketed colour such as [Red] makes no date,
  // while the bracketed [h] does.
  const std::vector<std::pair<std::string, bool>> codes = {
      {"yyyy-mm-dd", true},
      {"h:mm AM/PM", true},
      {"[h]:mm:ss", true},
      {"yyyy\"年\"m\"月\"d\"日\"", true},
      {"[$-F800]dddd, mmmm dd, yyyy", true},
      {"General", false},
      {"0.00", false},
      {"#,##0_);[Red](#,##0)", false},
      {"0\" days\"", false},
      {"0\\d", false},
      {"0.00E+00", false},
  };
  for (const auto& [code, is_date] : codes) EXPECT_EQ(format_code_is_date(code), is_date) << code;
  for (int id : {14, 22, 31, 45, 47, 57}) EXPECT_TRUE(builtin_format_is_date(id)) << id;
  for (int id : {0, 1, 2, 10, 23, 37, 44, 49, 59}) EXPECT_FALSE(builtin_format_is_date(id)) << id;
}

TEST(XlsxValues, CellAddressesBothWays) {
  // Columns count in base 26 without a zero: XFD is 24*676 + 6*26 + 4 = 16384, the last one.
  const std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> valid = {
      {"A1", 1, 1},
      {"Z9", 9, 26},
      {"AA10", 10, 27},
      {"AZ3", 3, 52},
      {"XFD1048576", 1048576, 16384}};
  for (const auto& [text, row, column] : valid) {
    EXPECT_EQ(cell_address(row, column), text);
    const auto parsed = parse_cell_address(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->row, row) << text;
    EXPECT_EQ(parsed->column, column) << text;
  }
  // XFE1 and A1048577 lie one past the last column and row.
  for (const char* text : {"", "A", "1", "1A", "A0", "A01", "$A$1", "a1", "XFE1", "A1048577",
                           "A10000000", "A1B", "A+1", "A-1", "A1 ", "A99999999999"}) {
    EXPECT_FALSE(parse_cell_address(text)) << text;
  }
}

}  // namespace
}  // namespace chazhao
