#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>

namespace chazhao {

struct OfficeScratch;

// One cell that holds a value, with the text form used both to match and to show it.
struct XlsxCell {
  std::string_view sheet;    // the sheet's name
  std::uint32_t row = 0;     // from 1
  std::uint32_t column = 0;  // from 1
  std::string_view text;     // never empty

  // Column letters and row number, as B3. Made when asked for: most cells are never shown.
  std::string address() const;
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
// Asked to stop, the read ends soon after as a failed one. What the read keeps for the next
// one is the scratch's (see office_scratch.h).
bool read_xlsx_file(const std::filesystem::path& file, const CellFn& on_cell,
                    OfficeScratch& scratch, std::stop_token stop = {});
bool read_xlsx_bytes(std::span<const char> bytes, const CellFn& on_cell, OfficeScratch& scratch);

}  // namespace chazhao
