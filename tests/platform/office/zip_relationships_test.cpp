#include "platform/office/zip_relationships.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "both_xml_paths.h"
#include "office_files.h"
#include "platform/office/zip_package.h"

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

class Relationships : public testing::BothXmlPaths {};
CHAZHAO_BOTH_XML_PATHS(Relationships);

// A target read against the folder of its part keeps that folder: the relationships of a part
// deep in the package would keep the folder once for each of them, a zip entry name of up to
// 64 KiB written once. They are refused past a few megabytes of it.
TEST_P(Relationships, RelativeTargetsKeepTheFolderBoundedlyOften) {
  struct Case {
    const char* what;
    std::size_t folder_depth;  // the part lies in "a/" this many times
    std::size_t relative;      // targets read against that folder
    std::size_t absolute;      // targets read from the package root
    std::optional<std::size_t> read;
  };
  const std::vector<Case> cases = {
      {"60 KB folder, 100 relative targets", 30000, 100, 0, std::nullopt},
      {"60 KB folder, 20 relative targets", 30000, 20, 0, 20},
      {"60 KB folder, 1000 absolute targets", 30000, 0, 1000, 1000},
      {"short folder, 100000 relative targets", 1, 100000, 0, 100000},
      {"short folder, one relationship too many", 1, 100001, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    std::string folder;
    for (std::size_t i = 0; i < c.folder_depth; ++i) folder += "a/";
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t i = 0; i < c.relative; ++i) rels += "<Relationship Id=\"r\" Target=\"s\"/>";
    for (std::size_t i = 0; i < c.absolute; ++i) rels += "<Relationship Id=\"r\" Target=\"/s\"/>";
    rels += "</Relationships>";
    const std::string bytes = testing::zip_of({{folder + "_rels/book.xml.rels", rels}});
    const auto package = open_zip_bytes(bytes);
    ASSERT_TRUE(package) << c.what;
    const auto read = read_relationships(*package, folder + "book.xml", scratch_);
    EXPECT_EQ(read ? std::optional<std::size_t>(read->size()) : std::nullopt, c.read) << c.what;
    if (read && !read->empty()) {
      EXPECT_EQ(read->front().target, c.relative != 0 ? folder + "s" : "s") << c.what;
    }
  }
}

}  // namespace
}  // namespace chazhao
