#include "platform/office/zip_relationships.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace chazhao {
namespace {

TEST(PartTargets, ResolveInsideThePackageOnly) {
  struct Case {
    std::string source;
    std::string target;
    std::optional<std::string> part;
  };
  const std::vector<Case> cases = {
      {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
      {"xl/workbook.xml", "./worksheets/../worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
      {"xl/workbook.xml", "../docProps/app.xml", "docProps/app.xml"},
      {"", "word/document.xml", "word/document.xml"},
      {"xl/workbook.xml", "../../secret.xml", std::nullopt},
      {"", "../document.xml", std::nullopt},
      {"", "/../document.xml", std::nullopt},
      {"xl/workbook.xml", "http://example.invalid/sheet.xml", std::nullopt},
      {"xl/workbook.xml", "file:///etc/passwd", std::nullopt},
      {"xl/workbook.xml", "C:\\sheet.xml", std::nullopt},
      {"xl/workbook.xml", "", std::nullopt},
      {"xl/workbook.xml", "/", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_part_target(c.source, c.target), c.part) << c.source << " + " << c.target;
  }
  EXPECT_EQ(relationships_part_of("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
  EXPECT_EQ(relationships_part_of(""), "_rels/.rels");
}

}  // namespace
}  // namespace chazhao
