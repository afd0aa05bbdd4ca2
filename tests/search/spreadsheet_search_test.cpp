// These run over a drive C: that the drive map points at a temporary folder: the way Linux
// stands folders in for drives. On Windows the drives are the machine's own.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_search_fixture.h"
#include "messages/messages.h"
#include "platform/office/office_files.h"
#include "search/search_commands.h"

namespace chazhao::testing {
namespace {

// Builds a cell that carries its text inline, so the workbook needs no shared strings. The text
// goes into the XML unescaped and must not hold characters such as & or <.
std::string text_cell(std::string_view address, std::string_view text) {
  return "<c r=\"" + std::string(address) + "\" t=\"inlineStr\"><is><t>" + std::string(text) +
         "</t></is></c>";
}

// Each argument is the row markup of one sheet; an empty string gives a sheet without rows.
std::string workbook_of(const std::string& first, const std::string& second) {
  WorkbookSpec shape;
  shape.sheets = {{"Sheet1", "worksheets/sheet1.xml", first},
                  {"Sheet2", "worksheets/sheet2.xml", second}};
  return xlsx_of(shape);
}

using SpreadsheetSearch = ContentSearchTest;

// Only book.xlsx may be opened. The lock file and the other two formats are dropped before the bar
// gets its maximum, hence "max 1" for four indexed names. Links and the completion message go by
// matching cells, not by files: one workbook with two matches gives two links and a count of 2.
TEST_F(SpreadsheetSearch, ReportsEachMatchingCellWithSheetAndAddress) {
  put("book.xlsx", workbook_of("<row r=\"1\">" + text_cell("A1", "total sum") +
                                   text_cell("B1", "other") + "</row>",
                               "<row r=\"2\">" + text_cell("B2", "sum again") + "</row>"));
  put("~$book.xlsx", "lock file");
  put("book.xls", "old format");
  put("book.xlsm", "macro workbook");
  write_test_index({{"C:/", {}, {"~$book.xlsx", "book.xls", "book.xlsm", "book.xlsx"}}});
  ui.query = "sum";

  EXPECT_EQ(program7(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results,
            "C://book.xlsx\nSheet1A1\ntotal sum\n"
            "C://book.xlsx\nSheet2B2\nsum again\n");
  EXPECT_EQ(ui.path_links, (std::vector<std::string>{"C://book.xlsx", "C://book.xlsx"}));
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{completion_message(2)});
  EXPECT_EQ(ui.progress_log, (std::vector<std::string>{"max 1", "value 1", "stop"}));
}

// The query matches inside the number's digits: "12" is found in 3120 and not in 45.
TEST_F(SpreadsheetSearch, NumbersMatchTheirTextForm) {
  put("n.xlsx", workbook_of("<row r=\"1\"><c r=\"A1\"><v>3120</v></c><c r=\"B1\"><v>45</v></c>"
                            "</row>",
                            ""));
  write_test_index({{"C:/", {}, {"n.xlsx"}}});
  ui.query = "12";
  EXPECT_EQ(program7(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results, "C://n.xlsx\nSheet1A1\n3120\n");
}

// Zero and false are values and are reported, the latter as FALSE. A1 has no value element, D1 has
// an empty one and A3 an empty inline text, so these three are left out even though an empty query
// is contained in any text.
TEST_F(SpreadsheetSearch, EmptyQueryReportsEveryCellThatHoldsAValue) {
  put("e.xlsx", workbook_of("<row r=\"1\"><c r=\"A1\"/><c r=\"B1\"><v>0</v></c>"
                            "<c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\"><v></v></c></row>",
                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t/></is></c></row>"));
  write_test_index({{"C:/", {}, {"e.xlsx"}}});
  ui.query = "";
  EXPECT_EQ(program7(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results, "C://e.xlsx\nSheet1B1\n0\nC://e.xlsx\nSheet1C1\nFALSE\n");
}

// The unreadable file comes first in the index, so this shows that the search goes on after it.
// Its path and message share one line, and it still takes a step of the bar: two values for two
// files.
TEST_F(SpreadsheetSearch, SavedWorkbookAndAnUnreadableOne) {
  put_copy("book.xlsx", std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/fixtures/book.xlsx");
  put("bad.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0'));
  write_test_index({{"C:/", {}, {"bad.xlsx", "book.xlsx"}}});
  ui.query = "apple";
  EXPECT_EQ(program7(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results, "C://bad.xlsx无法打开文件\nC://book.xlsx\n备注B1\napple note\n");
  EXPECT_EQ(ui.progress_log, (std::vector<std::string>{"max 2", "value 1", "value 2", "stop"}));
}

TEST_F(SpreadsheetSearch, NothingFoundShowsMessageFiveAndStopsTheBar) {
  put("book.xlsx", workbook_of("<row r=\"1\">" + text_cell("A1", "text") + "</row>", ""));
  // The first index names a readable workbook without a match; the second names only a macro
  // workbook, which this search does not open, so no file is left to read. Both must end alike.
  for (const auto& names : std::vector<std::vector<std::string>>{{"book.xlsx"}, {"book.xlsm"}}) {
    write_test_index({{"C:/", {}, names}});
    // A new UI clears the last round's dialogs and progress, but also the ticks, so the drive is
    // ticked again.
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = "absent";
    EXPECT_EQ(program7(state, ui), Outcome::failed) << names[0];
    EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[5])});
    EXPECT_EQ(ui.results, "");
    // Calling back() on an empty log would be undefined, so this check must stop the test first.
    ASSERT_FALSE(ui.progress_log.empty());
    EXPECT_EQ(ui.progress_log.back(), "stop");
  }
}

}  // namespace
}  // namespace chazhao::testing

#endif  // _WIN32
