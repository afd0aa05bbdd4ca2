// The pass that reads plain parts whole judges only what it can judge as expat would.
// Malformed parts, and well-formed ones that office programs seldom write, must read the same
// whichever way they are read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office_files.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_reader.h"

namespace chazhao::testing {
namespace {

struct Outcome {
  bool ok = false;
  std::vector<std::string> texts;
  bool read_whole = false;   // some part was read whole, in one pass
  std::size_t streamed = 0;  // parts streamed
  bool operator==(const Outcome& other) const { return ok == other.ok && texts == other.texts; }
};

// Reads with the given cap of parts read whole: the program's, or 0 to stream every part.
template <typename Read>
Outcome read_with_cap(std::size_t cap, Read read) {
  XmlPartTally tally;
  OfficeScratch scratch;
  scratch.whole_part_cap = cap;
  scratch.tally = &tally;
  Outcome outcome;
  outcome.ok = read(outcome.texts, scratch);
  outcome.read_whole = tally.read_whole > 0;
  outcome.streamed = tally.streamed;
  return outcome;
}

Outcome read_document(const std::string& xml, std::size_t cap) {
  const std::string bytes = zip_of(with_part(docx_parts(""), "word/document.xml", xml));
  return read_with_cap(cap, [&](std::vector<std::string>& texts, OfficeScratch& scratch) {
    return read_docx_bytes(
        bytes, [&](std::string_view text) { texts.emplace_back(text); }, scratch);
  });
}

Outcome read_workbook(const Parts& parts, std::size_t cap) {
  const std::string bytes = zip_of(parts);
  return read_with_cap(cap, [&](std::vector<std::string>& texts, OfficeScratch& scratch) {
    return read_xlsx_bytes(
        bytes,
        [&](const XlsxCell& cell) {
          texts.push_back(cell.address() + " " + std::string(cell.text));
        },
        scratch);
  });
}

Outcome read_sheet(const std::string& data, std::size_t cap) {
  WorkbookSpec shape;
  shape.sheets = {{"S", "worksheets/sheet1.xml", data}};
  return read_workbook(xlsx_parts(shape), cap);
}

enum class Verdict { refused, read, read_whole };

struct Case {
  const char* what;
  std::string xml;
  Verdict verdict;  // expat's, and whether the part must have been read whole
};

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string root_start = "<w:document xmlns:w=\"" + std::string(word_uri) + "\">";
const std::string root_end = "</w:document>";

// A whole part whose one body paragraph holds `inner`.
std::string in_paragraph(std::string_view inner) {
  return declaration + root_start + "<w:body><w:p>" + std::string(inner) + "</w:p></w:body>" +
         root_end;
}
std::string in_text(std::string_view text) {
  return in_paragraph("<w:r><w:t>" + std::string(text) + "</w:t></w:r>");
}
std::string repeated(std::string_view piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

const std::string body = "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>";

void expect_same_on_both_paths(const std::vector<Case>& cases,
                               Outcome (*read)(const std::string&, std::size_t)) {
  for (const Case& c : cases) {
    const Outcome streamed = read(c.xml, 0);
    const Outcome whole = read(c.xml, xml_whole_part_cap_bytes);
    EXPECT_EQ(streamed.ok, c.verdict != Verdict::refused) << c.what;
    EXPECT_EQ(whole, streamed) << c.what;
    if (c.verdict == Verdict::read_whole) {
      EXPECT_TRUE(whole.read_whole) << c.what;
    }
  }
}

TEST(XmlVerdicts, MalformedDocumentsAreRefusedOnBothPaths) {
  const std::vector<Case> cases = {
      {"mismatched tags", in_paragraph("<w:r><w:t>x</w:r></w:t>"), Verdict::refused},
      {"unclosed root", declaration + root_start + body, Verdict::refused},
      {"invalid UTF-8", in_text("a\xC3\x28"), Verdict::refused},
      {"overlong UTF-8", in_text("\xC0\xAF"), Verdict::refused},
      {"UTF-8 of a surrogate", in_text("\xED\xA0\x80"), Verdict::refused},
      {"U+FFFE", in_text("\xEF\xBF\xBE"), Verdict::refused},
      {"UTF-8 cut short", in_text("\xE6\x96"), Verdict::refused},
      {"UTF-8 cut short amid Chinese text", in_text("文\xE6\x96件"), Verdict::refused},
      {"a lone continuation byte amid Chinese text", in_text("文\x96件"), Verdict::refused},
      {"control character", in_text("a\x01z"), Verdict::refused},
      {"NUL", in_text(std::string("a\0z", 3)), Verdict::refused},
      {"unknown entity", in_text("&nbsp;"), Verdict::refused},
      {"entity without its semicolon", in_text("&amp x"), Verdict::refused},
      {"bare ampersand", in_text("a & b"), Verdict::refused},
      {"reference to NUL", in_text("&#0;"), Verdict::refused},
      {"reference to a surrogate", in_text("&#xD800;"), Verdict::refused},
      {"reference to a control character", in_text("&#x1;"), Verdict::refused},
      {"reference to U+FFFE", in_text("&#xFFFE;"), Verdict::refused},
      {"reference beyond Unicode", in_text("&#x110000;"), Verdict::refused},
      {"reference with too many digits", in_text("&#000000000065;"), Verdict::read},
      {"DOCTYPE", declaration + "<!DOCTYPE w:document>" + root_start + body + root_end,
       Verdict::refused},
      {"duplicate attribute", in_paragraph("<w:r w:a=\"1\" w:a=\"2\"><w:t>x</w:t></w:r>"),
       Verdict::refused},
      {"duplicate attribute after its prefixes are resolved",
       in_paragraph("<w:r xmlns:p=\"urn:a\" xmlns:q=\"urn:a\" p:a=\"1\" q:a=\"2\"/>"),
       Verdict::refused},
      {"duplicate namespace declaration",
       in_paragraph("<w:r xmlns:p=\"urn:a\" xmlns:p=\"urn:b\"/>"), Verdict::refused},
      {"'<' in an attribute value", in_paragraph("<w:r w:a=\"a<b\"/>"), Verdict::refused},
      {"attribute value without quotes", in_paragraph("<w:r w:a=1/>"), Verdict::refused},
      {"unbound element prefix", in_paragraph("<q:r/>"), Verdict::refused},
      {"unbound attribute prefix", in_paragraph("<w:r q:a=\"1\"/>"), Verdict::refused},
      {"undeclared prefix", in_paragraph("<w:r xmlns:p=\"\"/>"), Verdict::refused},
      {"a namespace URI holding a space", in_paragraph("<w:r xmlns:p=\"urn:a b\"/>"),
       Verdict::refused},
      {"a namespace URI holding a tab, which becomes a space",
       in_paragraph("<w:r xmlns=\"urn:a\tb\"/>"), Verdict::refused},
      {"the xmlns prefix on an element", in_paragraph("<xmlns:r/>"), Verdict::refused},
      {"a name with two colons", in_paragraph("<w:r:x/>"), Verdict::refused},
      {"no-break space inside a name", in_paragraph("<w:r\xC2\xA0x/>"), Verdict::refused},
      {"text after the root", declaration + root_start + body + root_end + "junk",
       Verdict::refused},
      {"a second root", declaration + root_start + body + root_end + "<w:document/>",
       Verdict::refused},
      {"text before the root", declaration + "junk" + root_start + body + root_end,
       Verdict::refused},
      {"]]> in text", in_text("a]]>b"), Verdict::refused},
      {"XML declaration not at the start", "\n" + declaration + root_start + body + root_end,
       Verdict::refused},
      {"processing instruction named xml inside", in_paragraph("<?xml version=\"1.0\"?>"),
       Verdict::refused},
      {"two hyphens in a comment", in_paragraph("<!-- a -- b -->"), Verdict::refused},
      {"a comment ending in a hyphen", in_paragraph("<!-- a --->"), Verdict::refused},
      {"a DOCTYPE inside", in_paragraph("<!DOCTYPE w:p>"), Verdict::refused},
      {"CDATA section not closed", in_text("<![CDATA[a"), Verdict::refused},
      {"attributes not parted by white space", in_paragraph("<w:r w:a=\"1\"w:b=\"2\"/>"),
       Verdict::refused},
      {"white space after '<'", in_paragraph("< w:r/>"), Verdict::refused},
      {"white space inside '/>'", in_paragraph("<w:r / >"), Verdict::refused},
      {"an end tag with an attribute", in_text("x</w:t a=\"1\"><w:t>"), Verdict::refused},
      {"an attribute without a value", in_paragraph("<w:r w:a/>"), Verdict::refused},
      {"an attribute value not closed", in_paragraph("<w:r w:a=\"1/></w:p>"), Verdict::refused},
      {"a name that begins with a digit", in_paragraph("<w:r 1a=\"1\"/>"), Verdict::refused},
      {"a name ending in a colon", in_paragraph("<w:r w:=\"1\"/>"), Verdict::refused},
      {"a local name that begins with a digit", in_paragraph("<w:r w:1a=\"1\"/>"),
       Verdict::refused},
      {"an end tag of the wrong prefix", in_text("x</q:t><w:t>"), Verdict::refused},
      {"an end tag longer than the open element's name", in_text("x</w:tx><w:t>y"),
       Verdict::refused},
      {"an end tag shorter than the open element's name", in_paragraph("<w:r><w:tx>x</w:t></w:r>"),
       Verdict::refused},
      {"a comment not closed", in_paragraph("<!-- a "), Verdict::refused},
      {"empty part", "", Verdict::refused},
      {"only a declaration", declaration, Verdict::refused},
  };
  expect_same_on_both_paths(cases, read_document);
}

TEST(XmlVerdicts, UnusualButWellFormedDocumentsReadTheSameOnBothPaths) {
  const std::vector<Case> cases = {
      {"references of characters", in_text("&#x6587;&#20214; &#x1F600; &lt;&gt;&amp;&quot;&apos;"),
       Verdict::read_whole},
      {"white space alone is text", in_text("  "), Verdict::read_whole},
      {"text and runs mixed in a text element", in_text("a<w:tab/>b <x:y xmlns:x=\"urn:x\"/> c"),
       Verdict::read_whole},
      {"byte order mark", "\xEF\xBB\xBF" + in_text("bom"), Verdict::read_whole},
      {"no XML declaration", root_start + body + root_end, Verdict::read_whole},
      {"declaration in single quotes, lower case",
       "<?xml version='1.0' encoding='utf-8'?>" + root_start + body + root_end,
       Verdict::read_whole},
      {"default namespace",
       "<document xmlns=\"" + std::string(word_uri) +
           "\"><body><p><r><t>plain</t></r></p></body></document>",
       Verdict::read_whole},
      {"a prefix bound anew inside",
       in_paragraph(
           "<w:r><w:t>kept</w:t></w:r><w:r xmlns:w=\"urn:other\"><w:t>foreign</w:t></w:r>"),
       Verdict::read_whole},
      {"the default namespace undeclared",
       in_paragraph("<w:r><w:t>a</w:t></w:r><x xmlns=\"\"><w:r><w:t>b</w:t></w:r></x>"),
       Verdict::read_whole},
      {"a namespace whose URI begins with the vocabulary's",
       in_paragraph("<w:r><w:t>a</w:t></w:r><w:r xmlns:x=\"" + std::string(word_uri) +
                    "x\"><x:t>b</x:t></w:r><w:r><w:t>c</w:t></w:r>"),
       Verdict::read_whole},
      {"the xml prefix", in_paragraph("<w:r><w:t xml:space=\"preserve\"> x </w:t></w:r>"),
       Verdict::read_whole},
      {"end tag with white space", in_paragraph("<w:r><w:t>x</w:t ></w:r>"), Verdict::read_whole},
      {"'>' and ']]' in text", in_text("a > b ]] c"), Verdict::read_whole},
      {"white space after the root", declaration + root_start + body + root_end + "\n\n",
       Verdict::read_whole},
      {"comment", in_paragraph("<w:r><w:t>a</w:t></w:r><!-- note --><w:r><w:t>b</w:t></w:r>"),
       Verdict::read_whole},
      {"comments amid text, empty and holding markup",
       in_text("a<!---->b<!-- <w:t>c</w:t> -->d<!-->-->e"), Verdict::read_whole},
      {"attributes in single quotes, with '>' and spaces around '='",
       in_paragraph("<w:r w:a = 'x>y' w:b\n=\t\"'\"><w:t>q</w:t></w:r>"), Verdict::read_whole},
      {"names with digits, dots and hyphens",
       in_paragraph("<w:r><w:t>a</w:t><w:x-1.b w:c-2.d=\"\"/></w:r>"), Verdict::read_whole},
      {"deep nesting",
       in_paragraph("<w:r>" + repeated("<a>", 5000) + repeated("</a>", 5000) +
                    "<w:t>deep</w:t></w:r>"),
       Verdict::read},
      {"CDATA section", in_text("<![CDATA[a<b&c]]>"), Verdict::read},
      {"processing instruction", in_paragraph("<?note x?><w:r><w:t>pi</w:t></w:r>"), Verdict::read},
      {"XML declaration of another version",
       "<?xml version=\"2.0\"?>" + root_start + body + root_end, Verdict::read},
      {"carriage returns", in_text("a\r\nb\rc"), Verdict::read},
      {"non-ASCII names", in_paragraph("<文件/><w:r><w:t>名</w:t></w:r>"), Verdict::read},
      {"Latin-1 part",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root_start +
           "<w:body><w:p><w:r><w:t>caf\xE9</w:t></w:r></w:p></w:body>" + root_end,
       Verdict::read},
  };
  expect_same_on_both_paths(cases, read_document);
}

// Sheets read attributes: their values are decoded as expat decodes them.
TEST(XmlVerdicts, SheetAttributesReadTheSameOnBothPaths) {
  const std::vector<Case> cases = {
      {"plain cells", "<row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>",
       Verdict::read_whole},
      {"a reference in an address", "<row r=\"1\"><c r=\"&#67;1\"><v>7</v></c></row>",
       Verdict::read_whole},
      {"a tab in a type is a space", "<row r=\"1\"><c r=\"A1\" t=\"b\t\"><v>1</v></c></row>",
       Verdict::read_whole},
      {"a line feed in a row number is a space, which no number holds",
       "<row r=\"1\n\"><c><v>1</v></c></row>", Verdict::refused},
      {"a referenced tab stays a tab", "<row r=\"1\"><c r=\"A1\" t=\"b&#9;\"><v>1</v></c></row>",
       Verdict::read_whole},
      {"a number with a reference", "<row r=\"1\"><c r=\"A1\"><v>&#49;.5</v></c></row>",
       Verdict::read_whole},
      {"a cell that is damaged", "<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>", Verdict::refused},
      {"duplicate attribute", "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>",
       Verdict::refused},
      {"'<' in an address", "<row r=\"1\"><c r=\"A<1\"><v>1</v></c></row>", Verdict::refused},
      {"unknown entity in a type", "<row r=\"1\"><c r=\"A1\" t=\"&s;\"><v>1</v></c></row>",
       Verdict::refused},
      {"carriage return in an address", "<row r=\"1\"><c r=\"A1\r\"><v>1</v></c></row>",
       Verdict::refused},
  };
  expect_same_on_both_paths(cases, read_sheet);
}

// The notes of a part read whole are bounded before it is read, by what its markup could make
// of them: a part dense in elements is streamed instead, and reads the same.
TEST(XmlVerdicts, APartWhoseNotesCouldPassTheirCapIsStreamedAlike) {
  for (const int elements : {20000, 300000}) {
    const std::string xml =
        in_paragraph(repeated("<x/>", elements) + "<w:r><w:t>dense</w:t></w:r>");
    const Outcome whole = read_document(xml, xml_whole_part_cap_bytes);
    // The package's relationships are read whole either way; the document only when sparse
    // enough.
    EXPECT_EQ(whole.streamed, elements == 20000 ? 0u : 1u) << elements;
    EXPECT_EQ(whole, read_document(xml, 0)) << elements;
    EXPECT_EQ(whole.texts, std::vector<std::string>{"dense"}) << elements;
  }
}

// The names of prefixed attributes, told as their namespace URI and local name, are made once
// each in room bounded by the part's bytes: a part that binds a long URI and names many
// attributes in it could make far more of them, and is streamed instead, and reads the same.
TEST(XmlVerdicts, APartWhoseAttributeNamesCouldPassTheirRoomIsStreamedAlike) {
  struct Case {
    const char* what;
    std::size_t uri_bytes;
    int names;  // distinct local names
    bool whole;
  };
  const std::vector<Case> cases = {
      {"the names of a usual part", 60, 100, true},
      {"a URI longer than the room's blocks", 20000, 1, false},
      {"a long URI named with many local names", 4000, 400, false},
  };
  for (const Case& c : cases) {
    const std::string uri = "urn:" + std::string(c.uri_bytes, 'u');
    std::string runs;
    for (int i = 0; i < c.names; ++i) {
      runs += "<w:r q:a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"/>";
    }
    const std::string xml =
        in_paragraph("<w:r xmlns:q=\"" + uri + "\">" + runs + "</w:r><w:r><w:t>named</w:t></w:r>");
    const Outcome whole = read_document(xml, xml_whole_part_cap_bytes);
    EXPECT_EQ(whole.streamed, c.whole ? 0u : 1u) << c.what;
    EXPECT_EQ(whole, read_document(xml, 0)) << c.what;
    EXPECT_EQ(whole.texts, std::vector<std::string>{"named"}) << c.what;
  }
}

// A declaration's standalone value is refused unless it is "yes" or "no" as written. A part
// that declares it otherwise gets the same verdict and texts small (read whole where it is
// plain) and past the size read whole (streamed), in a document, a sheet and the shared
// strings.
TEST(XmlVerdicts, APartOfAnySizeGetsTheSameVerdictAndTexts) {
  const std::string padding(xml_whole_part_cap_bytes + (512u << 10), ' ');
  const auto declared = [](std::string_view standalone) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"" + std::string(standalone) +
           "\"?>\n";
  };
  const auto document = [&](std::string_view standalone, const std::string& pad) {
    return read_document(declared(standalone) + root_start + "<w:body>" + pad +
                             "<w:p><w:r><w:t>x</w:t></w:r></w:p></w:body>" + root_end,
                         xml_whole_part_cap_bytes);
  };
  WorkbookSpec shape;
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c></row>"}};
  shape.shared_strings = "<si><t>shared</t></si>";
  const Parts workbook = xlsx_parts(shape);
  const std::string default_head = declared("yes");
  // The workbook with one part declared anew, and padded inside its root.
  const auto workbook_with = [&](const std::string& part, const std::string& root,
                                 std::string_view standalone, const std::string& pad) {
    std::string xml = part_text(workbook, part);
    EXPECT_TRUE(xml.starts_with(default_head)) << part;
    xml.replace(0, default_head.size(), declared(standalone));
    const auto inside = xml.find('>', xml.find("<" + root)) + 1;
    xml.insert(inside, pad);
    return read_workbook(with_part(workbook, part, xml), xml_whole_part_cap_bytes);
  };
  // A sheet and the shared strings, each by its part and its root.
  const std::vector<std::pair<std::string, std::string>> workbook_parts = {
      {"xl/worksheets/sheet1.xml", "sheetData"}, {"xl/sharedStrings.xml", "sst"}};
  const std::vector<std::string> word_texts = {"x"};
  const std::vector<std::string> cell_texts = {"A1 shared", "B1 2"};
  struct Case {
    std::string_view standalone;
    bool ok;
  };
  for (const Case c : {Case{"yes", true}, Case{"no", true}, Case{"YES", false}, Case{"No", false},
                       Case{"", false}}) {
    const Outcome small_document = document(c.standalone, "");
    EXPECT_EQ(small_document.ok, c.ok) << c.standalone;
    if (c.ok) {
      EXPECT_EQ(small_document.texts, word_texts) << c.standalone;
      EXPECT_TRUE(small_document.read_whole) << c.standalone;
    }
    EXPECT_EQ(document(c.standalone, padding), small_document) << c.standalone;

    for (const auto& [part, root] : workbook_parts) {
      const Outcome small = workbook_with(part, root, c.standalone, "");
      EXPECT_EQ(small.ok, c.ok) << part << " " << c.standalone;
      if (c.ok) {
        EXPECT_EQ(small.texts, cell_texts) << part << " " << c.standalone;
      }
      EXPECT_EQ(workbook_with(part, root, c.standalone, padding), small)
          << part << " " << c.standalone;
    }
  }
}

}  // namespace
}  // namespace chazhao::testing
