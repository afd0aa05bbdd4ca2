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

// Wraps the text in the smallest paragraph: one run with one text element. The text goes in
// unescaped, so it must already be valid XML content.
std::string p(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

using DocumentSearch = ContentSearchTest;

TEST_F(DocumentSearch, ReportsEachMatchingParagraphUnderItsPathAfterTheScan) {
  // Four of the five paragraphs match, the one inside the table cell among them, and they are
  // reported in document order.
  put("report.docx",
      docx_of(p("budget one") + p("nothing") + p("budget two") + "<w:tbl><w:tr><w:tc>" +
              p("budget in a table") + "</w:tc></w:tr></w:tbl>" + p("final budget")));
  // The upper-case extension still makes this a candidate. The two names differ only in case, so
  // the drive folder must be on a case-sensitive file system or this file would overwrite the
  // first.
  put("REPORT.DOCX", docx_of(p("Budget is not budget-less")));
  // Names with a "$" and other extensions are never opened: these would fail if they were.
  put("~$report.docx", "lock file");
  put("a$b.docx", "not a document");
  put("report.doc", "old format");
  put("sub/dir/notes.docx", docx_of(p("no match here")));
  // REPORT.DOCX stands last in its record, and its result comes last too: results follow the order
  // of the index.
  write_test_index(
      {{"C:/", {"sub"}, {"report.docx", "~$report.docx", "a$b.docx", "report.doc", "REPORT.DOCX"}},
       {"C:/sub", {"dir"}, {}},
       {"C:/sub\\dir", {}, {"notes.docx"}}});
  ui.query = "budget";

  EXPECT_EQ(program6(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results,
            "C://report.docx\nbudget one\n"
            "C://report.docx\nbudget two\n"
            "C://report.docx\nbudget in a table\n"
            "C://report.docx\nfinal budget\n"
            "C://REPORT.DOCX\nBudget is not budget-less\n");
  EXPECT_EQ(ui.path_links,
            (std::vector<std::string>{"C://report.docx", "C://report.docx", "C://report.docx",
                                      "C://report.docx", "C://REPORT.DOCX"}));
  // The message counts paragraphs, not files: four from report.docx and one from REPORT.DOCX.
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{completion_message(5)});
  // Three candidates; the bar is left full.
  EXPECT_EQ(ui.progress_log, (std::vector<std::string>{"max 3", "value 1", "value 2", "value 3"}));
  // Window events are handled once for each candidate, matching or not.
  EXPECT_EQ(ui.events_processed, 3);
}

TEST_F(DocumentSearch, AnUnreadableDocumentIsOneLineAboveTheResultsAndTheScanGoesOn) {
  put("a.docx", docx_of(p("query a")));
  std::string cut = document_xml(p("query b, before the damage") + p("lost"));
  // The XML is cut before it is zipped, so the archive itself is whole and the damage shows only
  // once the reader nears the end of the part.
  cut.resize(cut.size() - 25);
  put("b.docx", zip_of(with_part(docx_parts(""), "word/document.xml", cut)));
  put("c.docx", docx_of(p("query c")));
  // gone.docx is listed but was never put on the drive, so it stands for a file deleted after
  // indexing.
  write_test_index({{"C:/", {}, {"a.docx", "b.docx", "gone.docx", "c.docx"}}});
  ui.query = "query";

  EXPECT_EQ(program6(state, ui), Outcome::completed);
  // b.docx appears twice: its failure line goes above, and the paragraph read before the damage is
  // still a result.
  EXPECT_EQ(ui.results,
            "C://b.docx无法打开文件\n"
            "C://gone.docx无法打开文件\n"
            "C://a.docx\nquery a\n"
            "C://b.docx\nquery b, before the damage\n"
            "C://c.docx\nquery c\n");
  // Files that could not be read advance the bar as well.
  EXPECT_EQ(ui.progress_value, 4);
}

TEST_F(DocumentSearch, EmptyQueryReportsEveryParagraphEmptyOnesIncluded) {
  put("x.docx", docx_of(p("first") + "<w:p/>" + p("third")));
  write_test_index({{"C:/", {}, {"x.docx"}}});
  ui.query = "";
  EXPECT_EQ(program6(state, ui), Outcome::completed);
  // The empty paragraph still gets its path line, followed by a blank line.
  EXPECT_EQ(ui.results, "C://x.docx\nfirst\nC://x.docx\n\nC://x.docx\nthird\n");
}

// The paragraph in its table matches as the others do.
TEST_F(DocumentSearch, SavedDocumentMatchesTheParagraphsOfItsBody) {
  put_copy("report.docx", std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/fixtures/report.docx");
  write_test_index({{"C:/", {}, {"report.docx"}}});
  ui.query = "收入";
  EXPECT_EQ(program6(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results,
            "C://report.docx\n第一季度\t收入增长\nC://report.docx\n收入\n"
            "C://report.docx\n最后一段：收入与支出\n");
}

TEST_F(DocumentSearch, NothingFoundShowsMessageFive) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> progress;
  };
  put("x.docx", docx_of(p("text")));
  // With no candidates the bar's maximum is still set, to 0, and no value follows. x.doc need not
  // exist, since its extension keeps it from being opened.
  const std::vector<Case> cases = {
      {"no candidates", {"x.doc", "~$x.docx"}, {"max 0"}},
      {"no match", {"x.docx"}, {"max 1", "value 1"}},
  };
  for (const auto& c : cases) {
    write_test_index({{"C:/", {}, c.names}});
    // The recorder gathers dialogs and progress, so each case needs a new one, with its drive
    // ticked again.
    ui = RecordingUi{};
    ui.ticked = {"C:/"};
    ui.query = "absent";
    EXPECT_EQ(program6(state, ui), Outcome::failed) << c.what;
    EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[5])}) << c.what;
    EXPECT_EQ(ui.results, "") << c.what;
    EXPECT_EQ(ui.progress_log, c.progress) << c.what;
  }
}

TEST_F(DocumentSearch, ClosingTheWindowDuringTheScanEndsItQuietly) {
  put("a.docx", docx_of(p("hit")));
  put("b.docx", docx_of(p("hit")));
  write_test_index({{"C:/", {}, {"a.docx", "b.docx"}}});
  ui.query = "hit";
  // False stands for a closed window. Two candidates match, yet one call ends the scan, with
  // neither results nor a closing dialog.
  ui.on_process_events = [] { return false; };
  program6(state, ui);
  EXPECT_EQ(ui.events_processed, 1);
  EXPECT_EQ(ui.results, "");
  EXPECT_TRUE(ui.dialogs.empty());
}

}  // namespace
}  // namespace chazhao::testing

#endif  // _WIN32
