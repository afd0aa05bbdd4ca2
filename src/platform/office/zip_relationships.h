#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

// One relationship of a package part, its target already resolved to a part name inside the
// package ("xl/worksheets/sheet1.xml"), or nullopt when the target leaves the package: an
// external target mode, a URI with a scheme, or ".." climbing above the package root.
struct PartRelationship {
  std::string id;
  std::string type;
  std::optional<std::string> target;
};

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" (the package) -> "_rels/.rels".
std::string relationships_part_of(std::string_view part);

// A target as written in a relationships part, resolved against the part it belongs to;
// nullopt when it points outside the package.
std::optional<std::string> resolve_part_target(std::string_view source_part,
                                               std::string_view target);

// The relationships of `source_part`; an empty list when the package has none for it, nullopt
// when they exist but cannot be read.
std::optional<std::vector<PartRelationship>> read_relationships(const ZipPackage& package,
                                                                std::string_view source_part,
                                                                OfficeScratch& scratch);

// The first relationship whose type ends in "/" + kind (transitional and strict types share
// their last segment), or nullptr.
const PartRelationship* find_relationship(const std::vector<PartRelationship>& relationships,
                                          std::string_view kind);

// The main part named by the package's officeDocument relationship. When the package has no
// relationships at all, `fallback` if that part exists; nullopt when the relationship points
// outside the package or the part is missing.
std::optional<std::string> main_part_of(const ZipPackage& package, std::string_view fallback,
                                        OfficeScratch& scratch);

}  // namespace chazhao
