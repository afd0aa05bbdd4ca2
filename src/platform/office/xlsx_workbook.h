#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

struct WorkbookSheet {
  std::string name;
  // The sheet's part, by the name of its entry where the package holds it. nullopt for a sheet
  // that names no relationship (r:id="", as some writers leave a sheet of macros, or an id the
  // relationships do not list): it holds nothing, and the other sheets are read.
  std::optional<std::string> part;
  // Its relationship points outside the package: the read is refused when it comes to it.
  bool leaves_package = false;
};

struct Workbook {
  std::vector<WorkbookSheet> sheets;  // in workbook order (not the order of the parts)
  bool date1904 = false;
  std::optional<std::string> shared_strings_part;
  std::optional<std::string> styles_part;
};

// The workbook part found through the package relationships (xl/workbook.xml when there
// are none), its sheets and its related parts. nullopt when it cannot be read.
std::optional<Workbook> read_workbook(const ZipPackage& package, OfficeScratch& scratch);

}  // namespace chazhao
