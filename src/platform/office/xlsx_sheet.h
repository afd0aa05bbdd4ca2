#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/office/xlsx_reader.h"
#include "platform/office/xlsx_shared_strings.h"
#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

// A worksheet is read whole and judged before any of its cells is handed on, so that they can
// be handed on row by row even where the file stores them out of order, and none is handed on
// from a sheet that is refused; beyond these it is refused.
inline constexpr std::size_t sheet_cells_cap = 8u << 20;
inline constexpr std::size_t sheet_text_cap_bytes = 256u << 20;
// A whole workbook's cells: its sheets together are refused beyond this.
inline constexpr std::size_t workbook_cells_cap = 16u << 20;

// What a workbook's cells hand on, all told: the text of each and the name of its sheet that
// comes with it. A search reads all of it, so it is held to this many bytes for each byte that
// the workbook's parts read so far inflated to, plus the allowance; a sheet that would pass it
// is refused before any of its cells is handed on. A cell's own text is never much longer than
// the XML that writes it, but a shared string is written once for all the cells that name it,
// and a sheet's name once for all its cells. The allowance holds a long text copied down a
// column of a small workbook; beyond it, real workbooks hand on less than they inflate to.
inline constexpr std::uint64_t handed_on_per_inflated_byte = 8;
inline constexpr std::uint64_t handed_on_allowance_bytes = 64ull << 20;
inline std::uint64_t handed_on_budget(const ZipPackage& package) {
  return handed_on_allowance_bytes + handed_on_per_inflated_byte * package.inflated_bytes;
}

// What a worksheet's cells are read against.
struct SheetContext {
  const SharedStrings* shared_strings = nullptr;
  const std::vector<bool>* date_styles = nullptr;
  bool date1904 = false;
  // Cells beyond this many are refused: the sheet's own cap, or what is left of the workbook's.
  std::size_t cells_cap = sheet_cells_cap;
  // What the sheets read before handed on, counted against the workbook's budget.
  std::uint64_t handed_on_before = 0;
};

struct SheetCells {
  std::size_t cells = 0;
  std::uint64_t handed_on_bytes = 0;  // their texts and the sheet's name once for each
};

// Reads one worksheet part and hands on its cells that hold a value, as cells of the sheet of
// this name, row by row and left to right within a row. What was handed on, or nothing when
// the part cannot be read, holds a damaged cell or would pass a cap or the budget of what is
// handed on (then none was handed on). Cells that would hold more than the scratch's
// sheet_gathered_cap are not kept while the sheet is judged: it is read again to hand them on
// (kept all the same where the sheet stores them out of order), and only a file that changed
// between the two reads could fail the second after some were handed on.
std::optional<SheetCells> read_sheet_cells(const ZipPackage& package, std::string_view part,
                                           const SheetContext& context, std::string_view sheet,
                                           const CellFn& on_cell, OfficeScratch& scratch);

}  // namespace chazhao
