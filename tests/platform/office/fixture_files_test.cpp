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
  ASSERT_TRUE(read_docx_file(
      fixtures / "report.docx", [&](std::string_view text) { paragraphs.emplace_back(text); },
      scratch_));
  EXPECT_EQ(paragraphs, (std::vector<std::string>{"年度报告 Annual report", "第一季度\t收入增长",
                                                  "first line\nsecond line", "cell text", "收入",
                                                  "", "最后一段：收入与支出"}));
}

TEST_P(FixtureFiles, SavedWorkbookReadsEveryValueInOrder) {
  std::vector<std::string> cells;
  ASSERT_TRUE(read_xlsx_file(
      fixtures / "book.xlsx",
      [&](const XlsxCell& cell) {
        cells.push_back(std::string(cell.sheet) + cell.address() + " " + std::string(cell.text));
      },
      scratch_));
  EXPECT_EQ(cells, (std::vector<std::string>{
                       "销售A1 产品", "销售B1 数量", "销售C1 日期", "销售A2 苹果", "销售B2 3120",
                       "销售C2 2023-03-15 00:00:00", "销售A3 香蕉", "销售B3 0.1", "销售A4 合计",
                       "销售B4 3120.1", "销售C4 1", "备注B1 apple note"}));
}

// The same document and workbook saved through both of the office program's Word/Excel
// filters: "MS Word 2007 XML" / "Calc MS Excel 2007 XML" and "Office Open XML Text" / "Calc
// Office Open XML" (see tests/fixtures/README.md). Headers, footers, comments and deleted
// text are not body paragraphs; table cells, insertions, hyperlinks, rich runs and a field's
// shown result are.
TEST_P(FixtureFiles, DocumentsSavedByEitherFilterReadTheSame) {
  const std::vector<std::string> expected = {"合同 contract review",
                                             "Plain, bold 粗体 and italic red runs.",
                                             "See the linked report 链接 online.",
                                             "Kept inserted 插入 and the end.",
                                             "Annotated paragraph.",
                                             "Dated 2/29/24 today.",
                                             "单元格 cell one",
                                             "cell two",
                                             "最后 last paragraph"};
  for (const char* file : {"features-word2007.docx", "features-ooxml.docx"}) {
    std::vector<std::string> paragraphs;
    EXPECT_TRUE(read_docx_file(
        fixtures / file, [&](std::string_view text) { paragraphs.emplace_back(text); }, scratch_))
        << file;
    EXPECT_EQ(paragraphs, expected) << file;
  }
}

// Rich text joined, a hyperlink's text, dates and a date with a time in the 1900 system, a
// number formula and a string formula by their cached values, a cell of two lines, and the
// truth value the filters store as the number 1; the comment is not a cell's text.
TEST_P(FixtureFiles, WorkbooksSavedByEitherFilterReadTheSame) {
  const std::vector<std::string> expected = {"账目A1 项目",
                                             "账目B1 金额",
                                             "账目C1 日期",
                                             "账目A2 Plain and bold 粗体 rich",
                                             "账目B2 1250.75",
                                             "账目C2 2024-02-29 00:00:00",
                                             "账目A3 发票 invoice link",
                                             "账目B3 0.25",
                                             "账目C3 2023-12-31 18:30:00",
                                             "账目A4 合计",
                                             "账目B4 1251",
                                             "账目C4 总合计",
                                             "NotesA1 first line\nsecond line",
                                             "NotesB1 1"};
  for (const char* file : {"features-excel2007.xlsx", "features-ooxml.xlsx"}) {
    std::vector<std::string> cells;
    EXPECT_TRUE(read_xlsx_file(
        fixtures / file,
        [&](const XlsxCell& cell) {
          cells.push_back(std::string(cell.sheet) + cell.address() + " " + std::string(cell.text));
        },
        scratch_))
        << file;
    EXPECT_EQ(cells, expected) << file;
  }
}

}  // namespace
}  // namespace chazhao::testing
