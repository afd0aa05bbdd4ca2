// Documents that other programs wrote (the corpus of support/office_corpus.h), read in place:
// what their tables, text boxes, hyphens and symbols give.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "both_xml_paths.h"
#include "platform/office/docx_reader.h"
#include "support/office_corpus.h"

namespace chazhao::testing {
namespace {

// One corpus file and what its paragraphs must show. A run is matched as neighbours without a gap,
// an entry of absent must occur 0 times as a whole paragraph, and an entry of once exactly 1 time.
// The last two lists default to empty, so a case may end after its runs.
struct CorpusDocumentCase {
  const char* what;
  std::string file;  // in the corpus
  // Paragraphs that follow one another in the document, each run in this order.
  std::vector<std::vector<std::string>> runs;
  // Texts of the file's other parts (headers, footers, notes) that no paragraph holds.
  std::vector<std::string> absent = {};
  // Paragraphs that the file offers in several forms, which come once.
  std::vector<std::string> once = {};
};

// Kept as a std::string rather than a literal so that the cases can append a file name to it with
// +.
const std::string tika =
    "docx/apache+tika/tika-parsers/tika-parsers-standard/tika-parsers-standard-modules/"
    "tika-parser-microsoft-module/src/test/resources/test-documents/";

// Tells whether the run stands somewhere in the paragraphs without a gap. Whole texts are
// compared: {"a", "b"} is found in {"x", "a", "b"} but not in {"a", "", "b"}, so an extra empty
// paragraph between two cells fails a case.
bool holds_run(const std::vector<std::string>& paragraphs, const std::vector<std::string>& run) {
  return std::search(paragraphs.begin(), paragraphs.end(), run.begin(), run.end()) !=
         paragraphs.end();
}

class CorpusDocuments : public BothXmlPaths {};
CHAZHAO_BOTH_XML_PATHS(CorpusDocuments);

TEST_P(CorpusDocuments, TablesTextBoxesHyphensAndSymbolsOfOtherWritersFiles) {
  // The skip has to come before the loop, which dereferences the folder for each case.
  const auto folder = office_corpus_folder();
  if (!folder) GTEST_SKIP() << office_corpus_absent();
  const std::vector<CorpusDocumentCase> cases = {
      {"a form of Word's whose fields are table cells, row by row",
       "docx/dotnet+Open-XML-SDK/test/DocumentFormat.OpenXml.Tests.Assets/assets/TestDataStorage/"
       "v2FxTestFiles/wordprocessing/table/2006.docx",
       {{"2006年在职人员攻读硕士学位报考资格审查表", "附件五"},
        {"姓名", "", "性别", "", "出生日期", "年   月   日"}}},
      {"a nested table of Word's where it stands in its cell",
       tika + "testWORD.docx",
       {{"This is a table", "", "", "Nested table", "", "", "More of our nested table", "",
         "The table has things in it"}}},
      {"a text box of Word's, written as a drawing and as a picture, read once after its "
       "anchor; the boxes of the header and footer stay out",
       tika + "testWORD_text_box.docx",
       {{"This text is directly in the body of the document.",
         "This text is inside of a text box in the body of the document."}},
       {"This text is inside of a text box in the header of the document."},
       {"This text is inside of a text box in the body of the document."}},
      {"a text box and a table of LibreOffice's; header, footer and footnote stay out",
       tika + "testWORD_various.docx",
       {{"Footnote appears here", "Here is a text box", ""},
        {"Row 1 Col 1", "Row 1 Col 2", "Row 1 Col 3", "Row 2 Col 1", "Row 2 Col 2", "Row 2 Col 3"}},
       {"This is the header text.", "This is the footer text.", "This is a footnote."},
       {"Here is a text box"}},
      {"a soft hyphen is nothing, a non-breaking one a hyphen",
       "docx/jgm+pandoc/test/docx/special_punctuation.docx",
       {{"Soft hyphen: []", "Non-breaking hyphen: [-]"}}},
      {"symbols of the Symbol font, by its own code and by a private-use one, are no text; a "
       "private-use character written as text stays",
       "docx/jgm+pandoc/test/docx/unicode.docx",
       {{"Hello, 世界. This costs €10.\xEF\x80\xA8"}}},
      {"emoji offered in a newer vocabulary and as plain text: the text, once",
       "docx/jgm+pandoc/test/command/11113.docx",
       {{"Colored:❤️😏📖👌😒🤍", "BW: 😊\xEF\xB8\x8E"}}},
  };
  for (const auto& c : cases) {
    // Made anew for each file, so that the counts below never include paragraphs of the file
    // before.
    std::vector<std::string> paragraphs;
    // EXPECT lets the remaining files be read after one fails. The handler copies each text, so
    // the checks below do not depend on how long the view it is given stays good.
    EXPECT_TRUE(read_docx_file(
        corpus_file_path(*folder, c.file),
        [&](std::string_view text) { paragraphs.emplace_back(text); }, scratch_))
        << c.what;
    // Each run is searched from the first paragraph again, so a case says nothing about the order
    // of its runs among themselves.
    for (const auto& run : c.runs) {
      EXPECT_TRUE(holds_run(paragraphs, run))
          << c.what << ": from " << ::testing::PrintToString(run);
    }
    // Only a paragraph equal to the text is counted; the same words inside a longer paragraph
    // would go unnoticed here.
    for (const auto& text : c.absent) {
      EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), text), 0)
          << c.what << ": " << text;
    }
    // A run is found even if its text comes twice, so only this count notices a box read both as a
    // drawing and as a picture: that would give 2.
    for (const auto& text : c.once) {
      EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), text), 1)
          << c.what << ": " << text;
    }
  }
}

}  // namespace
}  // namespace chazhao::testing
