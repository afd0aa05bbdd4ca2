// Package rules as the format has them, not stricter: part names compare without regard to
// ASCII case and a writer's backslashes stand for slashes; a sheet without a part holds
// nothing; only numFmts defines the formats of cells; _xHHHH_ escapes in strings are the
// characters they name. Each rule on the file of another program that showed it, and on a
// workbook of our own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "both_xml_paths.h"
#include "corpus_files.h"
#include "office_files.h"
#include "platform/office/xlsx_reader.h"
#include "platform/office/zip_package.h"

namespace chazhao::testing {
namespace {

// sheet name + address + " " + text, one per cell handed on.
struct XlsxRun {
  bool ok = false;
  std::vector<std::string> cells;
  bool operator==(const XlsxRun&) const = default;
};

void PrintTo(const XlsxRun& run, std::ostream* out) {
  *out << (run.ok ? "read:" : "refused:");
  for (const std::string& cell : run.cells) *out << " [" << cell << "]";
}

class XlsxPackageRules : public BothXmlPaths {
 protected:
  XlsxRun read_bytes(const std::string& bytes) {
    XlsxRun run;
    run.ok = read_xlsx_bytes(bytes, collect(run), scratch_);
    return run;
  }
  XlsxRun read_file(const std::filesystem::path& file) {
    XlsxRun run;
    run.ok = read_xlsx_file(file, collect(run), scratch_);
    return run;
  }

 private:
  static CellFn collect(XlsxRun& run) {
    return [&run](const XlsxCell& cell) {
      run.cells.push_back(std::string(cell.sheet) + cell.address() + " " + std::string(cell.text));
    };
  }
};
CHAZHAO_BOTH_XML_PATHS(XlsxPackageRules);

// The parts with one of them stored under another name.
Parts renamed(Parts parts, const std::string& from, const std::string& to) {
  for (auto& [name, text] : parts) {
    if (name == from) name = to;
  }
  return parts;
}

// Every part's name with its slashes written as backslashes.
Parts with_backslashes(Parts parts) {
  for (auto& [name, text] : parts) name = replaced(name, "/", "\\");
  return parts;
}

// The bytes a part of a file inflates to.
std::string part_of_file(const std::filesystem::path& file, std::string_view part) {
  const std::optional<ZipPackage> package = open_zip_file(file);
  std::string bytes;
  if (!package) return bytes;
  std::string chunk(zip_chunk_bytes, '\0');
  const bool read = stream_zip_part(
      *package, part, [&](std::size_t) { return chunk.data(); },
      [&](std::size_t length, bool) {
        bytes.append(chunk.data(), length);
        return true;
      });
  return read ? bytes : std::string();
}

WorkbookSpec strings_and_sheet() {
  WorkbookSpec shape;
  shape.shared_strings = "<si><t>shared</t></si>";
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2</v></c></row>"}};
  return shape;
}

const XlsxRun strings_and_sheet_cells{true, {"SA1 shared", "SB1 2"}};

// The relationships name xl/sharedStrings.xml, the package holds xl/SharedStrings.xml.
TEST_P(XlsxPackageRules, PartNamesAreEqualWhateverTheirAsciiCase) {
  CHAZHAO_CORPUS_FILE(file, "xlsx/tafia+calamine/tests/issue_419.xlsx");
  EXPECT_EQ(read_file(file), (XlsxRun{true, {"Sheet1A1 Hello"}}));

  const Parts parts = xlsx_parts(strings_and_sheet());
  const std::string rels = part_text(parts, "xl/_rels/workbook.xml.rels");
  const std::string workbook = part_text(parts, "xl/workbook.xml");
  struct Case {
    const char* what;
    Parts parts;
    XlsxRun run;
  };
  const std::vector<Case> cases = {
      {"shared strings", renamed(parts, "xl/sharedStrings.xml", "xl/SharedStrings.xml"),
       strings_and_sheet_cells},
      {"a sheet", renamed(parts, "xl/worksheets/sheet1.xml", "XL/Worksheets/Sheet1.XML"),
       strings_and_sheet_cells},
      {"the workbook's relationships",
       renamed(parts, "xl/_rels/workbook.xml.rels", "xl/_rels/Workbook.xml.rels"),
       strings_and_sheet_cells},
      {"a target spelled otherwise than the part",
       with_part(parts, "xl/_rels/workbook.xml.rels",
                 replaced(rels, "worksheets/sheet1.xml", "WORKSHEETS/sheet1.xml")),
       strings_and_sheet_cells},
      // The part of exactly the name comes first.
      {"two parts whose names differ only in case",
       with_part(parts, "xl/SharedStrings.xml",
                 "<sst xmlns=\"" + std::string(sheet_uri) + "\"><si><t>other</t></si></sst>"),
       strings_and_sheet_cells},
      // Read once for each sheet, a part named twice is refused however it is spelled.
      {"two sheets naming one part in two spellings",
       with_part(with_part(parts, "xl/workbook.xml",
                           replaced(workbook, "</sheets>",
                                    "<sheet name=\"T\" sheetId=\"9\" r:id=\"rId9\"/></sheets>")),
                 "xl/_rels/workbook.xml.rels",
                 replaced(rels, "</Relationships>",
                          "<Relationship Id=\"rId9\" Type=\"" + std::string(rels_uri) +
                              "/worksheet\" Target=\"Worksheets/Sheet1.xml\"/></Relationships>")),
       {false, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_bytes(zip_of(c.parts)), c.run) << c.what;
  }
}

TEST_P(XlsxPackageRules, BackslashesInPartNamesStandForSlashes) {
  CHAZHAO_CORPUS_FILE(file, "xlsx/tafia+calamine/tests/issue_530.xlsx");
  const XlsxRun corpus = read_file(file);
  EXPECT_TRUE(corpus.ok);
  ASSERT_EQ(corpus.cells.size(), 30u);
  EXPECT_EQ(std::vector<std::string>(corpus.cells.begin(), corpus.cells.begin() + 4),
            (std::vector<std::string>{
                "出勤分类组织汇总表A1 报表导出人：", "出勤分类组织汇总表B1 于国栋",
                "出勤分类组织汇总表A2 报表导出时间：", "出勤分类组织汇总表B2 2023年03月04日"}));

  const Parts parts = xlsx_parts(strings_and_sheet());
  EXPECT_EQ(read_bytes(zip_of(with_backslashes(parts))), strings_and_sheet_cells);
  // Where a part is stored under the name with slashes too, that one is the part.
  Parts both = parts;
  both.emplace_back("xl\\worksheets\\sheet1.xml",
                    "<worksheet xmlns=\"" + std::string(sheet_uri) +
                        "\"><sheetData><row><c><v>7</v></c></row></sheetData></worksheet>");
  EXPECT_EQ(read_bytes(zip_of(both)), strings_and_sheet_cells);
  EXPECT_EQ(read_bytes(zip_of(renamed(both, "xl/worksheets/sheet1.xml", "xl/worksheets/x.xml"))),
            (XlsxRun{true, {"SA1 7"}}));
}

// A sheet left without a part (r:id="", as a writer leaves a sheet of macros) holds nothing;
// one whose relationship leaves the package is refused as before.
TEST_P(XlsxPackageRules, ASheetWithoutAPartHoldsNothing) {
  CHAZHAO_CORPUS_FILE(file, "xlsx/apache+poi/test-data/spreadsheet/60825.xlsx");
  EXPECT_EQ(read_file(file), (XlsxRun{true, {}}));

  WorkbookSpec shape;
  shape.sheets = {{"A", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
                  {"B", "worksheets/sheet2.xml", "<row><c><v>2</v></c></row>"}};
  const Parts parts = xlsx_parts(shape);
  const std::string workbook = part_text(parts, "xl/workbook.xml");
  const auto with_sheets = [&](const std::string& sheets) {
    return zip_of(
        with_part(parts, "xl/workbook.xml", replaced(workbook, "</sheets>", sheets + "</sheets>")));
  };
  struct Case {
    const char* what;
    std::string bytes;
    XlsxRun run;
  };
  const XlsxRun both{true, {"AA1 1", "BA1 2"}};
  const std::vector<Case> cases = {
      {"an empty r:id", with_sheets("<sheet name=\"Module\" sheetId=\"3\" r:id=\"\"/>"), both},
      {"no r:id", with_sheets("<sheet name=\"Module\" sheetId=\"3\"/>"), both},
      {"an r:id the relationships do not list",
       with_sheets("<sheet name=\"Module\" sheetId=\"3\" r:id=\"rId99\"/>"), both},
      {"between sheets with parts",
       zip_of(with_part(
           parts, "xl/workbook.xml",
           replaced(workbook, "<sheet name=\"B\"",
                    "<sheet name=\"Module\" sheetId=\"3\" r:id=\"\"/><sheet name=\"B\""))),
       both},
      {"only sheets without one",
       zip_of(with_part(parts, "xl/workbook.xml",
                        replaced(replaced(workbook, "r:id=\"rId10\"", "r:id=\"\""),
                                 "r:id=\"rId11\"", "r:id=\"\""))),
       {true, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_bytes(c.bytes), c.run) << c.what;
  }
}

// A differential format (dxfs, what conditional formatting shows) gives its numFmt ids codes of
// its own, even the built-in ones: a cell's format is never taken from it.
TEST_P(XlsxPackageRules, OnlyNumFmtsDefinesTheFormatsOfCells) {
  CHAZHAO_CORPUS_FILE(
      file, "xlsx/apache+poi/test-data/spreadsheet/61060-conditional-number-formatting.xlsx");
  // The file's own cells have the general format; its style sheet, with its one cell format set
  // to the built-in date 15, which its dxfs give the code 0.00E+00.
  const std::string corpus_styles = part_of_file(file, "xl/styles.xml");
  const std::string general = "<cellXfs count=\"1\"><xf numFmtId=\"0\"";
  ASSERT_NE(corpus_styles.find(general), std::string::npos);
  ASSERT_NE(corpus_styles.find("<dxf><numFmt numFmtId=\"15\" formatCode=\"0.00E+00\"/>"),
            std::string::npos);
  WorkbookSpec shape;
  shape.styles = "x";  // replaced below
  shape.sheets = {{"S", "worksheets/sheet1.xml", "<row><c s=\"0\"><v>45000</v></c></row>"}};
  const Parts corpus_parts =
      with_part(xlsx_parts(shape), "xl/styles.xml",
                replaced(corpus_styles, general, "<cellXfs count=\"1\"><xf numFmtId=\"15\""));
  EXPECT_EQ(read_bytes(zip_of(corpus_parts)), (XlsxRun{true, {"SA1 2023-03-15 00:00:00"}}));

  // xf 0 the built-in date 14, xf 1 the code 164 of numFmts, xf 2 an id only a dxf defines.
  const std::string cell_formats =
      "<cellXfs count=\"3\"><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
      "</cellXfs>";
  const std::string dxfs =
      "<dxfs count=\"3\"><dxf><numFmt numFmtId=\"14\" formatCode=\"0.00\"/></dxf>"
      "<dxf><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></dxf>"
      "<dxf><numFmt numFmtId=\"165\" formatCode=\"yyyy\"/></dxf></dxfs>";
  shape.styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.0\"/></numFmts>" +
                 cell_formats + dxfs;
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row><c s=\"0\"><v>45000</v></c><c s=\"1\"><v>45000</v></c>"
                   "<c s=\"2\"><v>45000</v></c></row>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)),
            (XlsxRun{true, {"SA1 2023-03-15 00:00:00", "SB1 45000", "SC1 45000"}}));
}

TEST_P(XlsxPackageRules, EscapesInStringsAreTheCharactersTheyName) {
  for (const char* name : {"xlsx/tafia+calamine/tests/has_x000D_.xlsx",
                           "xlsx/tafia+calamine/tests/has_x000D_inline.xlsx"}) {
    CHAZHAO_CORPUS_FILE(file, name);
    EXPECT_EQ(read_file(file), (XlsxRun{true, {"Sheet1A1 ABC\r\nDEF"}})) << name;
  }

  struct Case {
    const char* written;  // a t's text in the part
    std::string text;     // the cell's
  };
  const std::vector<Case> cases = {
      {"ABC_x000D_\nDEF", "ABC\r\nDEF"},
      {"_x005F_x000D_", "_x000D_"},    // how a literal _x000D_ is written
      {"a_x4e2d_b_x6587_", "a中b文"},  // either case of hexadecimal digits
      {"_x0009__x000A_", "\t\n"},
      {"__x0041__", "_A_"},
      {"_xD83D__xDE00_", "\xF0\x9F\x98\x80"},  // a pair of surrogates is one character
      {"_xD83D_x", "_xD83D_x"},                // half a pair alone stands as written
      {"_xDE00__xD83D_", "_xDE00__xD83D_"},    // so do halves in the wrong order
      {"_x00D_ _x000G_ _x0041 _X0041_ x0041_", "_x00D_ _x000G_ _x0041 _X0041_ x0041_"},
  };
  for (const Case& c : cases) {
    WorkbookSpec shape;
    shape.shared_strings = std::string("<si><t>") + c.written + "</t></si>";
    shape.sheets = {{"S", "worksheets/sheet1.xml",
                     std::string("<row><c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>") +
                         c.written + "</t></is></c></row>"}};
    EXPECT_EQ(read_bytes(xlsx_of(shape)), (XlsxRun{true, {"SA1 " + c.text, "SB1 " + c.text}}))
        << c.written;
  }

  // Each t by itself: an escape is not made of two runs. The part is long enough that its text
  // comes in pieces when it is streamed, some of them ending inside an escape.
  std::string long_text;
  for (int i = 0; i < 12000; ++i) long_text += "_x0041_";
  WorkbookSpec shape;
  shape.shared_strings =
      "<si><r><t>_x00</t></r><r><t>41_</t></r></si><si><t>" + long_text + "</t></si>";
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is>"
                   "<r><t>_x00</t></r><r><t>41_</t></r><r><t>_x0042_</t></r></is></c></row>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)),
            (XlsxRun{true, {"SA1 _x0041_", "SB1 " + std::string(12000, 'A'), "SC1 _x0041_B"}}));
}

}  // namespace
}  // namespace chazhao::testing
