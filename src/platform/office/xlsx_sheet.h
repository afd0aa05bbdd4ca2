#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/office/xlsx_reader.h"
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

// Reads one worksheet part and hands on its cells that hold a value, as cells of the sheet of
// this name, row by row and left to right within a row. The number of cells handed on, or
// nothing when the part cannot be read or holds a damaged cell (then none was handed on).
std::optional<std::size_t> read_sheet_cells(const ZipPackage& package, std::string_view part,
                                            const SheetContext& context, std::string_view sheet,
                                            const CellFn& on_cell);

}  // namespace chazhao
