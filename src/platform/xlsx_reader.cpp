/*
 * Reads a workbook from a file or from memory through one shared path: the workbook part first,
 * then the shared strings and date styles that cells refer to, then the sheets in order, handing
 * each cell to the callback as it is met.
 */
#include "platform/xlsx_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/xlsx_shared_strings.h"
#include "platform/xlsx_sheet.h"
#include "platform/xlsx_styles.h"
#include "platform/xlsx_values.h"
#include "platform/xlsx_workbook.h"
#include "platform/zip_package.h"

namespace chazhao {
namespace {

bool read_xlsx(const std::optional<ZipPackage>& package, const CellFn& on_cell) {
  if (!package) return false;
  const auto workbook = read_workbook(*package);
  if (!workbook) return false;

  SharedStrings shared_strings;
  // A workbook may name no such part, which leaves the table empty; a part that is named but
  // cannot be read fails the whole read.
  if (workbook->shared_strings_part) {
    auto read = read_shared_strings(*package, *workbook->shared_strings_part);
    if (!read) return false;
    shared_strings = std::move(*read);
  }
  std::vector<bool> date_styles;
  if (workbook->styles_part) {
    auto read = read_date_styles(*package, *workbook->styles_part);
    if (!read) return false;
    date_styles = std::move(*read);
  }
  // Holds pointers to the two locals above, so they must stay in place until the last sheet is
  // read.
  const SheetContext context{&shared_strings, &date_styles, workbook->date1904};

  std::string address;
  for (const WorkbookSheet& sheet : workbook->sheets) {
    if (!sheet.part) return false;
    const bool read = read_sheet_cells(*package, *sheet.part, context, [&](const SheetCell& cell) {
      // The cell handed on only views this buffer, which the next cell overwrites: a callback that
      // keeps the address must copy it.
      address = cell_address(cell.row, cell.column);
      on_cell(XlsxCell{sheet.name, address, cell.text});
    });
    if (!read) return false;
  }
  return true;
}

}  // namespace

bool read_xlsx_file(const std::filesystem::path& file, const CellFn& on_cell) {
  return read_xlsx(open_zip_file(file), on_cell);
}

bool read_xlsx_bytes(std::span<const char> bytes, const CellFn& on_cell) {
  return read_xlsx(open_zip_bytes(bytes), on_cell);
}

}  // namespace chazhao
