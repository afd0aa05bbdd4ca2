#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <stop_token>

namespace chazhao {

// One cell that holds a value, with the text form used both to match and to show it.
struct XlsxCell {
  std::string_view sheet;    // the sheet's name
  std::string_view address;  // column letters and row number, as B3
  std::string_view text;     // never empty
};

// Receives the cells of each sheet in workbook order, row by row and left to right. Values:
// shared and inline strings (rich runs joined, phonetic runs left out); numbers in their
// shortest round-trip form (see number_text); numbers with a date or time format as
// YYYY-MM-DD HH:MM:SS in the workbook's date system; TRUE and FALSE; error values as written;
// a formula by its cached value, or "=" and its text where none is cached.
using CellFn = std::function<void(const XlsxCell& cell)>;

// False when the workbook cannot be read: not a zip, damaged, encrypted, a part missing or
// outside the package, a DOCTYPE, a cap passed. Cells of the sheets read before the failure
// stay handed on.
// Asked to stop, the read ends soon after as a failed one.
bool read_xlsx_file(const std::filesystem::path& file, const CellFn& on_cell,
                    std::stop_token stop = {});
bool read_xlsx_bytes(std::span<const char> bytes, const CellFn& on_cell);

}  // namespace chazhao
