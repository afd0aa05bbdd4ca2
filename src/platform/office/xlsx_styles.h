#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

// For each cell style (the s attribute of a cell indexes xl/styles.xml's cellXfs), whether its
// number format shows a date or time. nullopt when the part cannot be read.
std::optional<std::vector<bool>> read_date_styles(const ZipPackage& package, std::string_view part,
                                                  OfficeScratch& scratch);

}  // namespace chazhao
