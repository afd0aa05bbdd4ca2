#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "both_xml_paths.h"
#include "platform/office/docx_reader.h"
#include "platform/office/xlsx_reader.h"

namespace chazhao::testing {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/fixtures";

class FixtureFiles : public BothXmlPaths {};
CHAZHAO_BOTH_XML_PATHS(FixtureFiles);

TEST_P(FixtureFiles, SavedDocumentReadsItsBodyParagraphs) {
  std::vector<std::string> paragraphs;
  ASSERT_TRUE(read_docx_file(fixtures / "report.docx",
                             [&](std::string_view text) { paragraphs.emplace_back(text); }));
  EXPECT_EQ(paragraphs,
            (std::vector<std::string>{"年度报告 Annual report", "第一季度\t收入增长",
                                      "first line\nsecond line", "", "最后一段：收入与支出"}));
}

TEST_P(FixtureFiles, SavedWorkbookReadsEveryValueInOrder) {
  std::vector<std::string> cells;
  ASSERT_TRUE(read_xlsx_file(fixtures / "book.xlsx", [&](const XlsxCell& cell) {
    cells.push_back(std::string(cell.sheet) + cell.address() + " " + std::string(cell.text));
  }));
  EXPECT_EQ(cells, (std::vector<std::string>{
                       "销售A1 产品", "销售B1 数量", "销售C1 日期", "销售A2 苹果", "销售B2 3120",
                       "销售C2 2023-03-15 00:00:00", "销售A3 香蕉", "销售B3 0.1", "销售A4 合计",
                       "销售B4 3120.1", "销售C4 1", "备注B1 apple note"}));
}

}  // namespace
}  // namespace chazhao::testing
