// The document and workbook searches over files saved by a real office program through both of
// its Word/Excel filters (tests/fixtures): what each search finds, and what it must not.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content_search_fixture.h"
#include "messages/messages.h"
#include "search/search_commands.h"

namespace chazhao::testing {
namespace {

const std::filesystem::path fixtures = std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/fixtures";

using SavedFilesSearch = ContentSearchTest;

// Body paragraphs, whatever runs, insertions and fields hold their text.
TEST_F(SavedFilesSearch, TheDocumentSearchFindsBodyParagraphsOfBothFilters) {
  put_copy("a.docx", fixtures / "features-word2007.docx");
  put_copy("b.docx", fixtures / "features-ooxml.docx");
  write_test_index({{"C:/", {}, {"a.docx", "b.docx"}}});
  ui.query = "te";

  EXPECT_EQ(program6(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results,
            "C://a.docx\nKept inserted 插入 and the end.\n"
            "C://a.docx\nAnnotated paragraph.\n"
            "C://a.docx\nDated 2/29/24 today.\n"
            "C://b.docx\nKept inserted 插入 and the end.\n"
            "C://b.docx\nAnnotated paragraph.\n"
            "C://b.docx\nDated 2/29/24 today.\n");
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{completion_message(6)});
}

// The paragraphs of a table's cells, in the body's order.
TEST_F(SavedFilesSearch, TheDocumentSearchFindsTableCellsOfBothFilters) {
  put_copy("a.docx", fixtures / "features-word2007.docx");
  put_copy("b.docx", fixtures / "features-ooxml.docx");
  write_test_index({{"C:/", {}, {"a.docx", "b.docx"}}});
  ui.query = "cell";

  EXPECT_EQ(program6(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results,
            "C://a.docx\n单元格 cell one\n"
            "C://a.docx\ncell two\n"
            "C://b.docx\n单元格 cell one\n"
            "C://b.docx\ncell two\n");
}

// A search that finds nothing ends as failed, with the not-found message.
TEST_F(SavedFilesSearch, TheDocumentSearchDoesNotFindHeadersFootersCommentsOrDeletedText) {
  put_copy("a.docx", fixtures / "features-word2007.docx");
  put_copy("b.docx", fixtures / "features-ooxml.docx");
  write_test_index({{"C:/", {}, {"a.docx", "b.docx"}}});
  for (const char* query : {"页眉", "页脚", "批注", "删除"}) {
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = query;
    EXPECT_EQ(program6(state, ui), Outcome::failed) << query;
    EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[5])}) << query;
    EXPECT_EQ(ui.results, "") << query;
  }
}

TEST_F(SavedFilesSearch, TheSpreadsheetSearchFindsCellsOfBothFilters) {
  put_copy("a.xlsx", fixtures / "features-excel2007.xlsx");
  put_copy("b.xlsx", fixtures / "features-ooxml.xlsx");
  write_test_index({{"C:/", {}, {"a.xlsx", "b.xlsx"}}});
  struct Case {
    const char* query;
    std::string each;  // the results of one file, after its path
  };
  const std::vector<Case> cases = {
      {"in",
       "账目A2\nPlain and bold 粗体 rich\n|账目A3\n发票 invoice link\n|NotesA1\nfirst line\nsecond "
       "line\n"},
      {"2024-02", "账目C2\n2024-02-29 00:00:00\n"},
      {"18:30", "账目C3\n2023-12-31 18:30:00\n"},
      {"总", "账目C4\n总合计\n"},
      {"bold 粗体", "账目A2\nPlain and bold 粗体 rich\n"},
      {"批注", ""},
  };
  for (const Case& c : cases) {
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = c.query;
    EXPECT_EQ(program7(state, ui), c.each.empty() ? Outcome::failed : Outcome::completed)
        << c.query;
    std::string expected;
    for (const char* file : {"C://a.xlsx\n", "C://b.xlsx\n"}) {
      std::string each = c.each;
      for (std::size_t at = 0; (at = each.find('|', at)) != std::string::npos;) {
        each.replace(at, 1, file);
      }
      if (!each.empty()) expected += file + each;
    }
    EXPECT_EQ(ui.results, expected) << c.query;
  }
}

}  // namespace
}  // namespace chazhao::testing

#endif
