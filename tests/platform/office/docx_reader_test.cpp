/*
 * Builds small Word packages in memory, reads them, and compares both the verdict and the
 * paragraphs handed to the callback. String helpers nest markup from runs up to tables and text
 * boxes, docx_of or zip_of packs the result, and the fixture's read_bytes runs the reader over it.
 * Verdict and texts are checked apart because a failed read may already have handed on paragraphs.
 * The fixture's scratch serves the reads of one test and decides which XML path they take. Tests
 * of files, pipes and stop requests go through read_docx_file instead.
 */
#include "platform/office/docx_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <new>
#include <stop_token>
#include <string>
#include <vector>

#include "both_xml_paths.h"
#include "office_files.h"

namespace chazhao::testing {
namespace {

// What one read gave. The paragraphs are kept even when ok is false, which is how the tests see
// what came before a failure.
struct DocxRun {
  bool ok = false;
  std::vector<std::string> paragraphs;
};

// Puts the markup into a paragraph as it stands, without escaping, so runs, boxes and whole
// control elements can be nested in it.
std::string p(std::string_view runs) {
  return "<w:p>" + std::string(runs) + "</w:p>";
}
// The text is not escaped either: a case may pass "&amp;" or an entity reference such as "&b;" for
// the parser to resolve, and a bare < would break the document.
std::string r(std::string_view text) {
  return "<w:r><w:t>" + std::string(text) + "</w:t></w:r>";
}

// Adds to the two-path fixture a read from memory that collects its result. Passing scratch_ is
// what ties a read to the path under test; a read with another scratch would neither follow the
// parameter nor be tallied.
class DocxReader : public BothXmlPaths {
 protected:
  DocxRun read_bytes(const std::string& bytes) {
    DocxRun run;
    run.ok = read_docx_bytes(
        bytes, [&](std::string_view p) { run.paragraphs.emplace_back(p); }, scratch_);
    return run;
  }
};
CHAZHAO_BOTH_XML_PATHS(DocxReader);

// A case's body is the markup handed to docx_of, and expected lists every paragraph in order,
// empty ones included, since the whole vectors are compared.
struct ParagraphCase {
  const char* what;
  std::string body;
  std::vector<std::string> expected;
};

TEST_P(DocxReader, BodyParagraphsAndTheirTextInDocumentOrder) {
  // In the symbols case four of the twelve give text: 03B1 becomes CE B1, 00DA without a font C3
  // 9A, 1f600 F0 9F 98 80, and 41 the letter A. The same 00DA in the Symbol font is dropped
  // because there it is the font's own code. The others are private-use codes, a control
  // character, a value that is not hexadecimal, a missing value, one above 10FFFF and a surrogate;
  // none of them may fail the read.
  const std::vector<ParagraphCase> cases = {
      {"runs joined in order",
       p(r("Hello ") + r("world")) + p(r("second")),
       {"Hello world", "second"}},
      {"tab and breaks",
       p("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t></w:r>"),
       {"a\tb\nc\nd"}},
      {"tab stops of the paragraph properties are no text",
       p("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" + r("x")),
       {"x"}},
      {"hyperlink, insertion, smart tag, simple field, inline control",
       p("<w:hyperlink w:anchor=\"a\">" + r("link") + "</w:hyperlink><w:ins w:id=\"1\">" +
         r("+ins") + "</w:ins><w:smartTag w:element=\"x\">" + r("+tag") +
         "</w:smartTag><w:fldSimple w:instr=\"PAGE\">" + r("+7") +
         "</w:fldSimple><w:sdt><w:sdtContent>" + r("+sdt") + "</w:sdtContent></w:sdt>"),
       {"link+ins+tag+7+sdt"}},
      {"deleted and moved-away text left out",
       p(r("kept") + "<w:del w:id=\"2\"><w:r><w:delText>gone</w:delText></w:r></w:del>" +
         "<w:moveFrom w:id=\"3\">" + r("moved") + "</w:moveFrom>" + r("!")),
       {"kept!"}},
      {"field instructions are no text",
       p("<w:r><w:instrText>PAGE</w:instrText></w:r>" + r("3")),
       {"3"}},
      {"empty paragraphs count", p("") + "<w:p/>" + p(r("")), {"", "", ""}},
      {"block content control holds body paragraphs",
       "<w:sdt><w:sdtPr><w:alias w:val=\"a\"/></w:sdtPr><w:sdtContent>" + p(r("inside")) +
           "</w:sdtContent></w:sdt>",
       {"inside"}},
      {"alternate content read once",
       p("<mc:AlternateContent><mc:Choice Requires=\"w14\">" + r("once") +
         "</mc:Choice><mc:Fallback>" + r("once") + "</mc:Fallback></mc:AlternateContent>"),
       {"once"}},
      {"the fallback where the choice tells nothing (a symbol of a newer vocabulary)",
       p(r("a") +
         "<w:r><mc:AlternateContent><mc:Choice Requires=\"w16se\"><x:symEx xmlns:x=\"urn:x\" "
         "x:char=\"2764\"/></mc:Choice><mc:Fallback><w:t>\xE2\x9D\xA4</w:t></mc:Fallback>"
         "</mc:AlternateContent></w:r>" +
         r("b")),
       {"a\xE2\x9D\xA4"
        "b"}},
      {"the first choice that tells anything, of several",
       p("<mc:AlternateContent><mc:Choice Requires=\"x\"/><mc:Choice Requires=\"y\">" +
         r("second") + "</mc:Choice><mc:Choice Requires=\"z\">" + r("third") +
         "</mc:Choice><mc:Fallback>" + r("fallback") + "</mc:Fallback></mc:AlternateContent>"),
       {"second"}},
      {"alternate content between paragraphs",
       p(r("1")) + "<mc:AlternateContent><mc:Choice Requires=\"w14\">" + p(r("2")) +
           "</mc:Choice><mc:Fallback>" + p(r("2")) + "</mc:Fallback></mc:AlternateContent>" +
           p(r("3")),
       {"1", "2", "3"}},
      {"non-breaking hyphen, soft hyphen",
       p("<w:r><w:t>co</w:t><w:noBreakHyphen/><w:t>op</w:t><w:softHyphen/><w:t>er</w:t></w:r>"),
       {"co-oper"}},
      {"symbols: Unicode characters; a symbol font's own codes and controls left out",
       p("<w:r><w:sym w:font=\"Cambria Math\" w:char=\"03B1\"/><w:sym w:font=\"Wingdings\" "
         "w:char=\"F04A\"/><w:sym w:char=\"f0ff\"/><w:sym w:font=\"Symbol\" w:char=\"00DA\"/>"
         "<w:sym w:char=\"00DA\"/><w:sym w:char=\"1f600\"/><w:sym w:char=\"0009\"/><w:sym "
         "w:char=\"zz\"/><w:sym w:font=\"x\"/><w:sym w:char=\"110000\"/><w:sym "
         "w:char=\"D800\"/><w:sym w:char=\"41\" w:char2=\"x\"/></w:r>"),
       {"\xCE\xB1\xC3\x9A\xF0\x9F\x98\x80"
        "A"}},
      {"entities and CJK text", p(r("a&amp;b &lt;文件&gt;")), {"a&b <文件>"}},
  };
  for (const auto& c : cases) {
    // The tally runs on through the cases, so only the difference counts. A part read along the
    // other path would not show up in it, which makes the sum of 2 also a check that the intended
    // path was taken.
    const std::size_t before = parts_read_by(GetParam());
    const DocxRun run = read_bytes(docx_of(c.body));
    // The package's relationships and the document.
    EXPECT_EQ(parts_read_by(GetParam()), before + 2) << c.what;
    EXPECT_TRUE(run.ok) << c.what;
    EXPECT_EQ(run.paragraphs, c.expected) << c.what;
  }
}

// A text box in Word's form and in the form of the pictures of older writers.
std::string drawing_box(std::string_view paragraphs) {
  // The same paragraphs go into the Choice and the Fallback, so a reader that took both would hand
  // each on twice. The prefixes wp, a, wps and v are declared on the spot; w and mc are not, and
  // must be bound by the document around the box.
  return "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor "
         "xmlns:wp=\"urn:wp\"><a:graphic xmlns:a=\"urn:a\"><a:graphicData><wps:wsp "
         "xmlns:wps=\"urn:wps\"><wps:txbx><w:txbxContent>" +
         std::string(paragraphs) +
         "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
         "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:rect xmlns:v=\"urn:v\"><v:textbox>"
         "<w:txbxContent>" +
         std::string(paragraphs) +
         "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent>"
         "</w:r>";
}
// The older form alone, without alternate content, so the picture is the only place its paragraphs
// can come from.
std::string picture_box(std::string_view paragraphs) {
  return "<w:r><w:pict><v:shape xmlns:v=\"urn:v\"><v:textbox><w:txbxContent>" +
         std::string(paragraphs) + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r>";
}
// The empty properties and grid come before the rows as in a real table, and must not yield a
// paragraph.
std::string tbl(std::string_view rows) {
  return "<w:tbl><w:tblPr/><w:tblGrid/>" + std::string(rows) + "</w:tbl>";
}
std::string tr(std::string_view cells) {
  return "<w:tr><w:trPr/>" + std::string(cells) + "</w:tr>";
}
// The blocks may be paragraphs, further tables or both. A cell holding only an empty paragraph
// still gives one empty text, as "a2", "" shows in the first case below.
std::string tc(std::string_view blocks) {
  return "<w:tc><w:tcPr/>" + std::string(blocks) + "</w:tc>";
}

// Every paragraph of the body in document order: table cells row by row and cell by cell,
// nested tables where they stand, and a text box's paragraphs right after the paragraph that
// anchors it, read once however many forms the box is written in.
TEST_P(DocxReader, TablesAndTextBoxesInDocumentOrder) {
  // A box stands in the middle of its anchor's runs, yet "anchor goes on" comes out as one text
  // ahead of "box 1": the box's paragraphs have to wait until the anchor ends. The same holds one
  // level down, where "inner box" follows "outer box" but precedes "outer box again". The last
  // case closes the body that docx_of opened and opens another, so that the background's paragraph
  // lies between two bodies.
  const std::vector<ParagraphCase> cases = {
      {"a table's cells row by row",
       p(r("before")) +
           tbl(tr(tc(p(r("a1"))) + tc(p(r("b1")) + p(r("b1 again")))) +
               tr(tc(p(r("a2"))) + tc("<w:p/>"))) +
           p(r("after")),
       {"before", "a1", "b1", "b1 again", "a2", "", "after"}},
      {"a nested table where it stands in its cell",
       tbl(tr(tc(p(r("outer")) + tbl(tr(tc(p(r("inner 1"))) + tc(p(r("inner 2"))))) +
                 p(r("outer again"))) +
              tc(p(r("next cell"))))),
       {"outer", "inner 1", "inner 2", "outer again", "next cell"}},
      {"rows inside a content control",
       tbl("<w:sdt><w:sdtContent>" + tr(tc(p(r("controlled row")))) + "</w:sdtContent></w:sdt>"),
       {"controlled row"}},
      {"a text box after its anchor, read once",
       p(r("anchor ") + drawing_box(p(r("box 1")) + p(r("box 2"))) + r("goes on")) + p(r("next")),
       {"anchor goes on", "box 1", "box 2", "next"}},
      {"a text box of the older picture form",
       p(r("anchor") + picture_box(p(r("old box")))) + p(r("next")),
       {"anchor", "old box", "next"}},
      {"a box in a box after the paragraph that anchors it",
       p(r("anchor") +
         drawing_box(p(r("outer box") + picture_box(p(r("inner box")))) + p(r("outer box again")))),
       {"anchor", "outer box", "inner box", "outer box again"}},
      {"a table in a text box, and a text box in a table",
       p(r("anchor") + picture_box(tbl(tr(tc(p(r("boxed cell"))))))) +
           tbl(tr(tc(p(r("cell") + drawing_box(p(r("cell box")))) + p(r("cell 2"))))),
       {"anchor", "boxed cell", "cell", "cell box", "cell 2"}},
      {"text of a box outside its paragraphs belongs to none",
       p(r("anchor") + picture_box(r("loose") + p(r("box")))),
       {"anchor", "box"}},
      {"the picture where the drawing tells nothing (its box in another part)",
       p(r("anchor") +
         "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx "
         "xmlns:wps=\"urn:wps\"/></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent>" +
         p(r("fallback box")) +
         "</w:txbxContent></w:pict></mc:Fallback></mc:AlternateContent></w:r>"),
       {"anchor", "fallback box"}},
      {"what lies beside the body is no paragraph",
       "</w:body><w:background><w:p><w:r><w:t>beside</w:t></w:r></w:p></w:background><w:body>" +
           p(r("body")),
       {"body"}},
  };
  for (const auto& c : cases) {
    const DocxRun run = read_bytes(docx_of(c.body));
    EXPECT_TRUE(run.ok) << c.what;
    EXPECT_EQ(run.paragraphs, c.expected) << c.what;
  }
}

TEST_P(DocxReader, StrictVocabularyReadsLikeTransitional) {
  // The second argument replaces the namespace that the prefix w is bound to; the markup itself is
  // unchanged.
  const DocxRun run =
      read_bytes(docx_of(p(r("strict")), "http://purl.oclc.org/ooxml/wordprocessingml/main"));
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.paragraphs, std::vector<std::string>{"strict"});
  // Elements of a foreign vocabulary are not paragraphs, whatever their prefix.
  const DocxRun foreign = read_bytes(docx_of(p(r("x")), "urn:other"));
  // With no element it knows, the read must fail rather than pass for a document without text.
  EXPECT_FALSE(foreign.ok);
  EXPECT_TRUE(foreign.paragraphs.empty());
}

TEST_P(DocxReader, PartEncodingIsTakenFromThePart) {
  // A UTF-16 part, marked by its byte order mark: texts still come out as UTF-8.
  const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                           document_xml(p(r("wide \xC3\xA9")))
                               .substr(std::string_view(document_xml("")).find("<w:document"));
  // FF FE marks little-endian order, so every unit below is written low byte first.
  std::string utf16 = "\xFF\xFE";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // The two UTF-8 bytes of é become the single unit 00E9, written E9 00, and the extra step of i
    // passes over the second byte. The explicit length 2 keeps the zero byte, at which the literal
    // would otherwise end.
    if (utf8.compare(i, 2, "\xC3\xA9") == 0) {
      utf16 += std::string("\xE9\0", 2);
      ++i;
    } else {
      // Widening a byte with a zero is right for ASCII only. Any other character added to the text
      // above needs a branch of its own, as é has.
      utf16 += utf8[i];
      utf16 += '\0';
    }
  }
  const DocxRun run = read_bytes(zip_of(with_part(docx_parts(""), "word/document.xml", utf16)));
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.paragraphs, std::vector<std::string>{"wide \xC3\xA9"});
}

TEST_P(DocxReader, MainPartFoundThroughPackageRelationships) {
  // The relationship names the part with a leading slash, while the archive stores it without one;
  // the two must still meet.
  Parts parts = {{"_rels/.rels", package_rels("/content/main.xml")},
                 {"content/main.xml", document_xml(p(r("moved part")))}};
  EXPECT_EQ(read_bytes(zip_of(parts)).paragraphs, std::vector<std::string>{"moved part"});
  // Without package relationships the usual part name is taken.
  Parts bare = {{"word/document.xml", document_xml(p(r("bare")))}};
  EXPECT_EQ(read_bytes(zip_of(bare)).paragraphs, std::vector<std::string>{"bare"});
}

TEST_P(DocxReader, HostileOrDamagedFilesFail) {
  // Half of this archive serves as the truncated case: a zip keeps its directory at the end, so
  // the cut takes it away.
  const std::string good = docx_of(p(r("fine")));
  const std::string body = p(r("fine"));
  // The 24 MiB of spaces go between two tags, where XML allows them, so the document stays well
  // formed and it is the inflated size against the packed one that must get it refused.
  std::string padded_bomb = document_xml(body);
  padded_bomb.insert(padded_bomb.find("<w:body>"), std::string(24u << 20, ' '));
  // The entity b expands to 10 times 10, only 100 characters, so no size limit would stop it: the
  // DOCTYPE itself must. document_xml's own text is used from its root element on, because an XML
  // declaration may not follow the DOCTYPE.
  const std::string doctype =
      "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
      document_xml(p(r("&b;"))).substr(std::string_view(document_xml("")).find("<w:document"));
  std::string nested_boxes = r("innermost");
  // Each turn wraps what there is in a paragraph, puts that in a box and sets a "level" run before
  // it. A box adds six elements of depth (run, picture, shape, text box, content, paragraph), so
  // 300 turns nest about 1800 deep.
  for (int i = 0; i < 300; ++i) nested_boxes = r("level") + picture_box(p(nested_boxes));
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not a zip", "just some text, not an archive"},
      {"text boxes nested 300 deep", docx_of(p(nested_boxes))},
      {"encrypted (OLE compound file)",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4096, '\0')},
      {"truncated", good.substr(0, good.size() / 2)},
      {"inflate bomb", zip_of(with_part(docx_parts(body), "word/document.xml", padded_bomb))},
      {"DOCTYPE with entities", zip_of(with_part(docx_parts(body), "word/document.xml", doctype))},
      {"relationship climbing out of the package",
       zip_of(with_part(docx_parts(body), "_rels/.rels", package_rels("../word/document.xml")))},
      {"relationship to another file",
       zip_of(with_part(docx_parts(body), "_rels/.rels", package_rels("file:///etc/passwd")))},
      {"main part missing", zip_of({{"_rels/.rels", package_rels("word/document.xml")}})},
      {"malformed XML", zip_of(with_part(docx_parts(body), "word/document.xml",
                                         "<w:document xmlns:w=\"x\"><w:body>"))},
      {"empty file", ""},
  };
  // Only the verdict is checked here, since some of these files may hand on paragraphs before they
  // fail.
  for (const auto& [what, bytes] : cases) {
    EXPECT_FALSE(read_bytes(bytes).ok) << what;
  }
  // Nested a hundred deep, boxes still read, each after its anchor.
  std::string deep = r("innermost");
  // The same construction at a third of the depth. Each paragraph holds "level" and the box with
  // the next one, so reading from the outside in gives 100 times "level" and then "innermost", 101
  // paragraphs in all. The nesting limit must stay somewhere between these 100 boxes and the 300
  // above.
  for (int i = 0; i < 100; ++i) deep = r("level") + picture_box(p(deep));
  std::vector<std::string> levels(100, "level");
  levels.push_back("innermost");
  EXPECT_EQ(read_bytes(docx_of(p(deep))).paragraphs, levels);
  // Below the ratio floor the same padding is harmless.
  std::string padded = document_xml(body);
  // Now 4 MiB of spaces at the same place instead of 24, and the paragraph after them must come
  // out whole.
  padded.insert(padded.find("<w:body>"), std::string(4u << 20, ' '));
  EXPECT_EQ(read_bytes(zip_of(with_part(docx_parts(body), "word/document.xml", padded))).paragraphs,
            std::vector<std::string>{"fine"});
}

TEST_P(DocxReader, ParagraphsBeforeDamageStayHandedOn) {
  std::string damaged = document_xml(p(r("one")) + p(r("two")));
  damaged.resize(damaged.size() - 20);  // cut inside the closing tags
  // Both paragraphs are complete before the cut. As the test runs along both paths, a part parsed
  // whole must also hand on its paragraphs ahead of the error and not discard them with it.
  const DocxRun run = read_bytes(zip_of(with_part(docx_parts(""), "word/document.xml", damaged)));
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.paragraphs, (std::vector<std::string>{"one", "two"}));
}

TEST_P(DocxReader, ParagraphBeyondTheTextCapFails) {
  // Text that deflate cannot shrink much, so that the size cap and not the ratio guard answers.
  std::string text(17u << 20, 'a');
  // A fixed start value gives the same text on every run. The unsigned arithmetic wraps by
  // definition, and the letter is taken from the upper bits because the low bits of such a
  // generator repeat after short periods. Letters drawn from 26 carry about 4.7 bits each, so
  // deflate gains less than a factor of two.
  unsigned state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>('a' + (state >> 16) % 26);
  }
  const DocxRun run = read_bytes(docx_of(p(r("short")) + p(r(text))));
  EXPECT_FALSE(run.ok);
  // The short paragraph was handed on before the long one began, and nothing of the long one may
  // follow, not even a shortened text.
  EXPECT_EQ(run.paragraphs, std::vector<std::string>{"short"});
  // A paragraph and the text boxes it anchors are gathered together: two box paragraphs of
  // over half the cap each.
  const std::string half = text.substr(0, (9u << 20));
  // The boxes hold 9 MiB and one byte less, about 18 MiB together. Each would fit under the cap
  // alone, so it is their sum that must be counted.
  const DocxRun boxed = read_bytes(
      docx_of(p(r("short")) + p(r("anchor") + picture_box(p(r(half)) + p(r(half.substr(1)))))));
  EXPECT_FALSE(boxed.ok);
  // Even the word "anchor" is missing: its paragraph waits for its boxes, and the failure drops
  // the whole group.
  EXPECT_EQ(boxed.paragraphs, std::vector<std::string>{"short"});
}

TEST_P(DocxReader, ReadsFromAPath) {
  const auto file = scratch_file("chazhao-docx-reader-test", ".docx");
  {
    // The block ends the stream's life, which flushes and closes the file before it is read.
    std::ofstream out(file, std::ios::binary);
    out << docx_of(p(r("on disk")));
  }
  std::vector<std::string> paragraphs;
  EXPECT_TRUE(read_docx_file(
      file, [&](std::string_view t) { paragraphs.emplace_back(t); }, scratch_));
  EXPECT_EQ(paragraphs, std::vector<std::string>{"on disk"});
  // The removal serves the next two checks: a missing file must give false rather than throw, and
  // mkfifo would fail if the name were still taken.
  std::filesystem::remove(file);
  EXPECT_FALSE(read_docx_file(
      file, [](std::string_view) {}, scratch_));
#ifndef _WIN32
  // A pipe bearing the name is no document, and opening it must not wait for a writer.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(read_docx_file(
      file, [](std::string_view) {}, scratch_));
  std::filesystem::remove(file);
#endif
}

// A scan that ends (its window closed) asks the reads under way to stop: a large document
// ends within a chunk of its main part, as a failed read.
TEST_P(DocxReader, AReadAskedToStopEndsAsAFailedOne) {
  const auto file = scratch_file("chazhao-docx-stop-test", ".docx");
  // A paragraph takes up to 48 bytes of markup, so the body is about 950 kB, enough for a stop
  // asked for at the first paragraph to find most of the work still ahead.
  std::string body;
  for (int i = 0; i < 20000; ++i) body += p(r("paragraph " + std::to_string(i)));
  {
    std::ofstream out(file, std::ios::binary);
    out << docx_of(body);
  }
  std::stop_source before;
  // Asked for before the read starts, the stop must keep even the first paragraph from being
  // handed on.
  before.request_stop();
  int handed = 0;
  EXPECT_FALSE(read_docx_file(
      file, [&](std::string_view) { ++handed; }, scratch_, before.get_token()));
  EXPECT_EQ(handed, 0);

  std::stop_source during;
  // The handler itself asks for the stop, during the first paragraph. It recognises that one by
  // handed going from 0 to 1, so it relies on the read before having left the count at 0.
  EXPECT_FALSE(read_docx_file(
      file, [&](std::string_view) { ++handed == 1 ? void(during.request_stop()) : void(); },
      scratch_, during.get_token()));
  EXPECT_GE(handed, 1);
  // No exact number is asked for, because paragraphs of the chunk already being parsed may still
  // arrive after the request.
  EXPECT_LT(handed, 20000);

  // A token whose source is never asked to stop must change nothing. This read also shows that the
  // file is sound, so the two failures above came from the stop alone.
  std::stop_source never;
  handed = 0;
  EXPECT_TRUE(read_docx_file(
      file, [&](std::string_view) { ++handed; }, scratch_, never.get_token()));
  EXPECT_EQ(handed, 20000);
  std::filesystem::remove(file);
}

TEST_P(DocxReader, RunningOutOfMemoryInAParagraphHandlerReachesTheCaller) {
  // The handler runs inside the XML parser; the failure must come out on this side of it.
  int calls = 0;
  // Throws at the second of three paragraphs, so one has gone through normally and one is still to
  // come.
  const auto fail_second = [&](std::string_view) {
    if (++calls == 2) throw std::bad_alloc();
  };
  const std::string bytes = docx_of(p(r("one")) + p(r("two")) + p(r("three")));
  // The exception must arrive as bad_alloc and not turn into the false that a damaged file gives,
  // or the caller would take a lack of memory for a bad document. The call is made directly
  // because read_bytes brings its own handler.
  EXPECT_THROW(read_docx_bytes(bytes, fail_second, scratch_), std::bad_alloc);
  // The count stays at 2: after its exception the handler must not be called again for "three",
  // although the parser may still hold that text.
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace chazhao::testing
