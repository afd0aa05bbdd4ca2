#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

struct WorkbookSheet {
  std::string name;
  // The sheet's part; nullopt when its relationship is missing or points outside the package.
  std::optional<std::string> part;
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
