#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/office/xlsx_shared_strings.h"
#include "platform/office/zip_package.h"

namespace chazhao {

// A worksheet holds its cells in memory until it has been read whole, so that they can be
// handed on row by row even where the file stores them out of order; beyond these it is refused.
inline constexpr std::size_t sheet_cells_cap = 8u << 20;
inline constexpr std::size_t sheet_text_cap_bytes = 256u << 20;
// A whole workbook's cells: its sheets together are refused beyond this.
inline constexpr std::size_t workbook_cells_cap = 16u << 20;

// What a worksheet's cells are read against.
struct SheetContext {
  const SharedStrings* shared_strings = nullptr;
  const std::vector<bool>* date_styles = nullptr;
  bool date1904 = false;
  // Cells beyond this many are refused: the sheet's own cap, or what is left of the workbook's.
  std::size_t cells_cap = sheet_cells_cap;
};

struct SheetCell {
  std::uint32_t row = 0;     // from 1
  std::uint32_t column = 0;  // from 1
  std::string_view text;     // never empty
};

// Reads one worksheet part and hands on its cells that hold a value, row by row and left to
// right within a row. False when the part cannot be read or holds a damaged cell.
bool read_sheet_cells(const ZipPackage& package, std::string_view part, const SheetContext& context,
                      const std::function<void(const SheetCell&)>& on_cell);

}  // namespace chazhao
