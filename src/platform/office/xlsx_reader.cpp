#include "platform/office/xlsx_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/office/office_budget.h"
#include "platform/office/xlsx_shared_strings.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/office/xlsx_styles.h"
#include "platform/office/xlsx_values.h"
#include "platform/office/xlsx_workbook.h"
#include "platform/office/zip_package.h"

namespace chazhao {
namespace {

bool names_a_part_twice(const Workbook& workbook) {
  std::unordered_set<std::string_view> parts;
  for (const WorkbookSheet& sheet : workbook.sheets) {
    if (sheet.part && !parts.insert(*sheet.part).second) return true;
  }
  return false;
}

// What reading the workbook holds at most: its file's bytes where they are read whole, and the
// most of its shared strings being read, or kept (about their part's bytes) while its styles
// or its largest sheet are read (one part at a time).
std::uint64_t workbook_read_bytes(const ZipPackage& package, const Workbook& workbook) {
  const std::uint64_t strings = header_size(package, workbook.shared_strings_part);
  std::uint64_t after = part_read_bytes(header_size(package, workbook.styles_part));
  for (const WorkbookSheet& each : workbook.sheets) {
    after = std::max(after, part_read_bytes(header_size(package, each.part)));
  }
  return package.bytes_size + std::max(part_read_bytes(strings), strings + after);
}

bool read_xlsx(const std::optional<ZipPackage>& package, const std::optional<Workbook>& workbook,
               const CellFn& on_cell, OfficeScratch& scratch) {
  if (!package || !workbook) return false;
  // A part named by two sheets would be inflated and parsed once for each of them: a small
  // file could then cost hours. No office program writes one.
  if (names_a_part_twice(*workbook)) return false;

  SharedStrings shared_strings;
  if (workbook->shared_strings_part) {
    auto read = read_shared_strings(*package, *workbook->shared_strings_part, scratch);
    if (!read) return false;
    shared_strings = std::move(*read);
  }
  std::vector<bool> date_styles;
  if (workbook->styles_part) {
    auto read = read_date_styles(*package, *workbook->styles_part, scratch);
    if (!read) return false;
    date_styles = std::move(*read);
  }
  SheetContext context{&shared_strings, &date_styles, workbook->date1904};

  std::size_t cells = 0;
  for (const WorkbookSheet& sheet : workbook->sheets) {
    if (sheet.leaves_package) return false;
    if (!sheet.part) continue;
    context.cells_cap = std::min(sheet_cells_cap, workbook_cells_cap - cells);
    const auto read =
        read_sheet_cells(*package, *sheet.part, context, sheet.name, on_cell, scratch);
    if (!read) return false;
    cells += read->cells;
    context.handed_on_before += read->handed_on_bytes;
  }
  return true;
}

}  // namespace

std::string XlsxCell::address() const {
  return cell_address(row, column);
}

bool read_xlsx_file(const std::filesystem::path& file, const CellFn& on_cell,
                    OfficeScratch& scratch, std::stop_token stop) {
  OfficeFile<Workbook> opened;
  const bool open = open_office_file(
      opened, file, stop, scratch,
      [&](const ZipPackage& package) { return read_workbook(package, scratch); },
      workbook_read_bytes);
  if (!open) return false;
  const bool read = read_xlsx(opened.package, opened.plan, on_cell, scratch);
  close_office_file(opened, scratch);
  return read;
}

bool read_xlsx_bytes(std::span<const char> bytes, const CellFn& on_cell, OfficeScratch& scratch) {
  const std::optional<ZipPackage> package = open_zip_bytes(bytes);
  const auto workbook = package ? read_workbook(*package, scratch) : std::nullopt;
  return read_xlsx(package, workbook, on_cell, scratch);
}

}  // namespace chazhao
