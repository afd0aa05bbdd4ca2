#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace chazhao {

// The text form of a number cell, used alike for matching and for display: the fewest digits
// that read back as the same double. Plain notation from 1e-7 up to below 1e21, padded with
// zeros where needed (3120 stays 3120, 0.1 stays 0.1, 1E-05 shows as 0.00001, 1.2345E+20 as
// 123450000000000000000); outside that range the shortest scientific form (1e-08, 1.5e+21).
// Negative zero shows as 0.
std::string number_text(double value);

// Number formats that show a date or time: the built-in ids (14-22, 45-47, and the East Asian
// date ids 27-36, 50-58), and codes holding a y, m, d, h or s outside quotes, brackets and
// escapes.
bool builtin_format_is_date(int format_id);
bool format_code_is_date(std::string_view code);

// A serial day number as YYYY-MM-DD HH:MM:SS, rounded to the second. The 1900 system counts
// from 1900-01-01 = 1 and keeps its 1900-02-29 (serial 60), with day 0 shown as 1900-01-00;
// the 1904 system counts from 1904-01-01 = 0. nullopt outside 0000-9999-12-31.
std::optional<std::string> date_text(double serial, bool date1904);

// Column and row, both from 1. Columns run A..XFD.
inline constexpr std::uint32_t max_column = 16384;
inline constexpr std::uint32_t max_row = 1048576;
std::string cell_address(std::uint32_t row, std::uint32_t column);
// "B3" -> row 3, column 2; nullopt for anything else (also for "$B$3" and out-of-range parts).
struct CellPosition {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
};
std::optional<CellPosition> parse_cell_address(std::string_view text);

// A cell's type as its t attribute gives it.
enum class CellType { number, shared, inline_string, formula_string, boolean, error, date };

// A finished cell as the sheet wrote it, and what its workbook says of it.
struct WrittenCell {
  CellType type = CellType::number;
  bool has_value = false;   // a v element
  bool has_inline = false;  // an is element
  std::string_view value;
  std::string_view formula;
  std::string_view inline_text;
  bool date_style = false;  // its style shows a date or time
  bool date1904 = false;
  bool has_shared_strings = false;
  std::size_t shared_string_count = 0;
};

// Appends the text form of the cell to `out`, the text the search matches and shows; false
// for a damaged cell. A shared string's text is not appended: `shared` is set and its index
// given instead.
bool cell_text(const WrittenCell& cell, std::string& out, bool& shared,
               std::uint32_t& shared_index);

}  // namespace chazhao
