#include "platform/office/xlsx_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

#include "both_xml_paths.h"
#include "office_files.h"
#include "platform/office/xlsx_sheet.h"
#include "platform/office/xlsx_workbook.h"
#include "platform/office/zip_package.h"

namespace chazhao::testing {
namespace {

// sheet name + address + " " + text, one per cell handed on.
struct XlsxRun {
  bool ok = false;
  std::vector<std::string> cells;
};

XlsxRun read_with(const std::string& bytes, OfficeScratch& scratch) {
  XlsxRun run;
  run.ok = read_xlsx_bytes(
      bytes,
      [&](const XlsxCell& cell) {
        run.cells.push_back(std::string(cell.sheet) + cell.address() + " " +
                            std::string(cell.text));
      },
      scratch);
  return run;
}

class XlsxReader : public BothXmlPaths {
 protected:
  // Read as the program reads, and once more with every sheet judged by its counts and read
  // again to hand on its cells, which must tell the same.
  XlsxRun read_bytes(const std::string& bytes) {
    const XlsxRun run = read_with(bytes, scratch_);
    OfficeScratch twice;
    twice.whole_part_cap = scratch_.whole_part_cap;
    twice.sheet_gathered_cap = 0;
    const XlsxRun read_twice = read_with(bytes, twice);
    EXPECT_EQ(read_twice.ok, run.ok);
    EXPECT_EQ(read_twice.cells, run.cells);
    return run;
  }
};
CHAZHAO_BOTH_XML_PATHS(XlsxReader);

const std::string shared_strings =
    "<si><t>plain</t></si>"
    "<si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r></si>"
    "<si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"1\"/></si>"
    "<si><t></t></si>";

// xf 0 general, 1 built-in date 14, 2 a custom date and time, 3 a custom non-date with a d in
// quotes, 4 a custom code that reuses a built-in id, 5 and 6 ids defined twice, where the
// second definition counts.
const std::string styles =
    "<numFmts count=\"7\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/mm/dd hh:mm\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"yyyy\"/><numFmt numFmtId=\"167\" formatCode=\"0.0\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; d&quot;\"/>"
    "<numFmt numFmtId=\"14\" formatCode=\"0.000\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"yyyy\"/><numFmt numFmtId=\"166\" formatCode=\"0.0\"/>"
    "</numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"7\"><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"14\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
    "</cellXfs>";

TEST_P(XlsxReader, EveryKindOfCellHasItsTextForm) {
  WorkbookSpec shape;
  shape.shared_strings = shared_strings;
  shape.styles = styles;
  shape.sheets = {{"Data", "worksheets/sheet1.xml",
                   "<row r=\"1\">"
                   "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                   "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"s\"><v>2</v></c>"
                   "<c r=\"D1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
                   "<c r=\"E1\"><v>3120</v></c>"
                   "<c r=\"F1\"><v>0.1</v></c>"
                   "<c r=\"G1\"><v>1.0000000000000001E-5</v></c>"
                   "<c r=\"H1\" t=\"n\"><v>0</v></c>"
                   "</row><row r=\"2\">"
                   "<c r=\"A2\" s=\"1\"><v>45000.5</v></c>"
                   "<c r=\"B2\" s=\"2\"><v>45000.75</v></c>"
                   "<c r=\"C2\" s=\"3\"><v>45000.5</v></c>"
                   "<c r=\"D2\" s=\"4\"><v>2</v></c>"
                   "<c r=\"E2\" t=\"b\"><v>1</v></c>"
                   "<c r=\"F2\" t=\"b\"><v>0</v></c>"
                   "<c r=\"G2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                   "<c r=\"H2\"><f>SUM(E1:F1)</f><v>3120.1</v></c>"
                   "<c r=\"I2\" t=\"str\"><f>A1&amp;\"!\"</f><v>plain!</v></c>"
                   "<c r=\"J2\"><f>SUM(E1:F1)</f></c>"
                   "<c r=\"K2\" t=\"d\"><v>2024-02-29T13:14:15</v></c>"
                   "</row>"}};
  const std::size_t before = parts_read_by(GetParam());
  const XlsxRun run = read_bytes(xlsx_of(shape));
  // The relationships of the package and of the workbook, the workbook, the styles, the shared
  // strings and the sheet.
  EXPECT_EQ(parts_read_by(GetParam()), before + 6);
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.cells,
            (std::vector<std::string>{
                "DataA1 plain", "DataB1 rich text", "DataC1 漢字", "DataD1 inline", "DataE1 3120",
                "DataF1 0.1", "DataG1 0.00001", "DataH1 0", "DataA2 2023-03-15 12:00:00",
                "DataB2 2023-03-15 18:00:00", "DataC2 45000.5", "DataD2 2", "DataE2 TRUE",
                "DataF2 FALSE", "DataG2 #DIV/0!", "DataH2 3120.1", "DataI2 plain!",
                "DataJ2 =SUM(E1:F1)", "DataK2 2024-02-29 13:14:15"}));
}

// Integers of up to 15 digits are handed on as written; anything else goes through the
// double and back, also where it looks nearly like an integer.
TEST_P(XlsxReader, NumbersShowTheirShortestFormWrittenAsIntegersOrNot) {
  struct Case {
    const char* value;
    const char* style;  // the cell's s attribute
    const char* text;
  };
  const std::vector<Case> cases = {
      {"0", "0", "0"},
      {"-0", "0", "0"},
      {"007", "0", "7"},
      {"-42", "0", "-42"},
      {"100000", "0", "100000"},
      {"123456789012345", "0", "123456789012345"},
      {"-123456789012345", "0", "-123456789012345"},
      {"12345678901234567", "0", "12345678901234568"},
      {"1E3", "0", "1000"},
      {"+5", "0", "+5"},
      {"5-", "0", "5-"},
      {"45000", "1", "2023-03-15 00:00:00"},
      {"45000", "5", "45000"},
      {"45000", "6", "2023-03-15 00:00:00"},
  };
  for (const Case& c : cases) {
    WorkbookSpec shape;
    shape.styles = styles;
    shape.sheets = {
        {"S", "worksheets/sheet1.xml",
         std::string("<row><c s=\"") + c.style + "\"><v>" + c.value + "</v></c></row>"}};
    EXPECT_EQ(read_bytes(xlsx_of(shape)).cells,
              std::vector<std::string>{std::string("SA1 ") + c.text})
        << c.value;
  }
}

// Only the attributes without a namespace are the cell's own: t in another namespace does not
// make a shared string, nor does an attribute whose name merely begins with t.
TEST_P(XlsxReader, CellAttributesAreTakenByTheirWholeNameWithoutNamespace) {
  WorkbookSpec shape;
  shape.shared_strings = shared_strings;
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row xmlns:x=\"urn:other\">"
                   "<c r=\"A1\" x:t=\"s\"><v>1</v></c>"
                   "<c r=\"B1\" tt=\"s\" x:r=\"Z9\"><v>2</v></c>"
                   "<c rr=\"Q7\" t=\"s\"><v>0</v></c>"
                   "</row>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)).cells,
            (std::vector<std::string>{"SA1 1", "SB1 2", "SC1 plain"}));
}

TEST_P(XlsxReader, DatesFollowTheWorkbookDateSystem) {
  WorkbookSpec shape;
  shape.styles = styles;
  shape.sheets = {{"S", "worksheets/sheet1.xml", "<row><c s=\"1\"><v>0</v></c></row>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)).cells, std::vector<std::string>{"SA1 1900-01-00 00:00:00"});
  shape.date1904 = true;
  EXPECT_EQ(read_bytes(xlsx_of(shape)).cells, std::vector<std::string>{"SA1 1904-01-01 00:00:00"});
}

TEST_P(XlsxReader, CellsComeRowByRowLeftToRightWhateverTheFileOrder) {
  WorkbookSpec shape;
  // A row or cell without r follows the one before it.
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row r=\"4\"><c r=\"B4\"><v>6</v></c><c r=\"A4\"><v>5</v></c></row>"
                   "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c></row>"
                   "<row><c><v>7</v></c><c><v>8</v></c><c r=\"E2\"><v>9</v></c><c><v>10</v></c>"
                   "</row>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)).cells,
            (std::vector<std::string>{"SA1 1", "SC1 3", "SA2 7", "SB2 8", "SE2 9", "SF2 10",
                                      "SA4 5", "SB4 6"}));
}

TEST_P(XlsxReader, EmptyCellsAreNoCells) {
  WorkbookSpec shape;
  shape.shared_strings = shared_strings;
  shape.sheets = {
      {"S", "worksheets/sheet1.xml",
       "<row r=\"1\"><c r=\"A1\"/><c r=\"B1\" s=\"0\"></c><c r=\"C1\" t=\"s\"><v>3</v></c>"
       "<c r=\"D1\"><v></v></c><c r=\"E1\" t=\"inlineStr\"><is><t/></is></c>"
       "<c r=\"F1\" t=\"b\"><v>0</v></c></row><row r=\"2\"/>"}};
  EXPECT_EQ(read_bytes(xlsx_of(shape)).cells, std::vector<std::string>{"SF1 FALSE"});
}

TEST_P(XlsxReader, SheetsInWorkbookOrderWithTheirNames) {
  WorkbookSpec shape;
  // The parts are stored in the reverse of this order; the second target is absolute.
  shape.sheets = {
      {"Zweite", "worksheets/sheet2.xml", "<row><c t=\"inlineStr\"><is><t>z</t></is></c></row>"},
      {"第一", "/xl/worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
      {"Empty", "worksheets/sheet3.xml", ""}};
  const XlsxRun run = read_bytes(xlsx_of(shape));
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.cells, (std::vector<std::string>{"ZweiteA1 z", "第一A1 1"}));
}

TEST_P(XlsxReader, StrictVocabularyReadsLikeTransitional) {
  WorkbookSpec shape;
  shape.uri = "http://purl.oclc.org/ooxml/spreadsheetml/main";
  shape.relationships_uri = "http://purl.oclc.org/ooxml/officeDocument/relationships";
  shape.shared_strings = shared_strings;
  shape.sheets = {{"S", "worksheets/sheet1.xml", "<row><c t=\"s\"><v>1</v></c></row>"}};
  const XlsxRun run = read_bytes(xlsx_of(shape));
  EXPECT_TRUE(run.ok);
  EXPECT_EQ(run.cells, std::vector<std::string>{"SA1 rich text"});
}

TEST_P(XlsxReader, HostileOrDamagedWorkbooksFail) {
  WorkbookSpec shape;
  shape.shared_strings = shared_strings;
  shape.sheets = {{"S", "worksheets/sheet1.xml", "<row><c t=\"s\"><v>0</v></c></row>"}};
  const Parts parts = xlsx_parts(shape);
  const std::string good = zip_of(parts);
  ASSERT_TRUE(read_bytes(good).ok);

  std::string bomb = "<worksheet xmlns=\"" + std::string(sheet_uri) + "\">" +
                     std::string(24u << 20, ' ') + "<sheetData/></worksheet>";
  WorkbookSpec styled_spec;
  styled_spec.styles = "<cellXfs><xf numFmtId=\"14\"/></cellXfs>";
  styled_spec.sheets = {{"S", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"}};
  const Parts styled = xlsx_parts(styled_spec);
  ASSERT_TRUE(read_bytes(zip_of(styled)).ok);
  WorkbookSpec outside = shape;
  outside.sheets[0].part = "../../evil.xml";
  // Two sheets naming one part, however the target is spelled: each would inflate it again.
  WorkbookSpec two_sheets;
  two_sheets.sheets = {{"A", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
                       {"B", "worksheets/sheet2.xml", "<row><c><v>2</v></c></row>"}};
  const Parts two_parts = xlsx_parts(two_sheets);
  ASSERT_TRUE(read_bytes(zip_of(two_parts)).ok);
  const auto sharing = [&](const char* second_target) {
    return zip_of(with_part(two_parts, "xl/_rels/workbook.xml.rels",
                            replaced(part_text(two_parts, "xl/_rels/workbook.xml.rels"),
                                     "Target=\"worksheets/sheet2.xml\"", second_target)));
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not a zip", "PK but not really"},
      {"truncated", good.substr(0, good.size() - 30)},
      {"inflate bomb", zip_of(with_part(parts, "xl/worksheets/sheet1.xml", bomb))},
      {"DOCTYPE with entities",
       zip_of(with_part(parts, "xl/sharedStrings.xml",
                        "<!DOCTYPE sst [<!ENTITY x \"xxxxxxxx\">]><sst xmlns=\"" +
                            std::string(sheet_uri) + "\"><si><t>&x;</t></si></sst>"))},
      {"sheet relationship pointing outside the package", xlsx_of(outside)},
      {"styles pointing outside the package",
       zip_of(with_part(styled, "xl/_rels/workbook.xml.rels",
                        replaced(part_text(styled, "xl/_rels/workbook.xml.rels"),
                                 "Target=\"styles.xml\"", "Target=\"../../styles.xml\"")))},
      {"sheet part missing",
       zip_of(Parts(parts.begin(), parts.end() - 1))},  // the sheet is stored last
      {"shared string index beyond the table",
       zip_of(with_part(parts, "xl/worksheets/sheet1.xml",
                        "<worksheet xmlns=\"" + std::string(sheet_uri) +
                            "\"><sheetData><row><c t=\"s\"><v>4</v></c></row></sheetData>"
                            "</worksheet>"))},
      {"shared string index that is no number",
       zip_of(with_part(parts, "xl/worksheets/sheet1.xml",
                        "<worksheet xmlns=\"" + std::string(sheet_uri) +
                            "\"><sheetData><row><c t=\"s\"><v>0x</v></c></row></sheetData>"
                            "</worksheet>"))},
      {"shared string index of twenty digits",
       zip_of(with_part(parts, "xl/worksheets/sheet1.xml",
                        "<worksheet xmlns=\"" + std::string(sheet_uri) +
                            "\"><sheetData><row><c t=\"s\"><v>18446744073709551616</v></c>"
                            "</row></sheetData></worksheet>"))},
      {"cell address out of range",
       zip_of(with_part(parts, "xl/worksheets/sheet1.xml",
                        "<worksheet xmlns=\"" + std::string(sheet_uri) +
                            "\"><sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>"
                            "</worksheet>"))},
      {"workbook part missing", zip_of({{"_rels/.rels", package_rels("xl/workbook.xml")}})},
      {"two sheets share a part", sharing("Target=\"worksheets/sheet1.xml\"")},
      {"two sheets share a part, spelled apart", sharing("Target=\"/xl/worksheets/./sheet1.xml\"")},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_FALSE(read_bytes(bytes).ok) << what;
  }
  // A refused workbook hands on nothing, not even the shared part's cells once.
  EXPECT_TRUE(read_bytes(sharing("Target=\"worksheets/sheet1.xml\"")).cells.empty());
}

TEST_P(XlsxReader, CellsOfSheetsReadBeforeDamageStay) {
  WorkbookSpec shape;
  shape.sheets = {{"Good", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
                  {"Bad", "worksheets/sheet2.xml", "<row><c><v>2</v></c></row>"}};
  const Parts parts = with_part(xlsx_parts(shape), "xl/worksheets/sheet2.xml", "<worksheet");
  const XlsxRun run = read_bytes(zip_of(parts));
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.cells, std::vector<std::string>{"GoodA1 1"});
}

TEST_P(XlsxReader, AReadAskedToStopEndsAsAFailedOne) {
  WorkbookSpec shape;
  shape.sheets = {{"A", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
                  {"B", "worksheets/sheet2.xml", "<row><c><v>2</v></c></row>"}};
  const auto file = scratch_file("chazhao-xlsx-stop-test", ".xlsx");
  {
    std::ofstream out(file, std::ios::binary);
    out << xlsx_of(shape);
  }
  std::stop_source before;
  before.request_stop();
  int handed = 0;
  EXPECT_FALSE(read_xlsx_file(
      file, [&](const XlsxCell&) { ++handed; }, scratch_, before.get_token()));
  EXPECT_EQ(handed, 0);
  // Asked to stop in the first sheet, the second is not read.
  std::stop_source during;
  EXPECT_FALSE(read_xlsx_file(
      file,
      [&](const XlsxCell&) {
        ++handed;
        during.request_stop();
      },
      scratch_, during.get_token()));
  EXPECT_EQ(handed, 1);
  std::filesystem::remove(file);
}

TEST_P(XlsxReader, ASheetIsRefusedBeyondTheCellsLeftToItsWorkbook) {
  // The workbook hands each sheet what is left of its whole-file cap of cells.
  WorkbookSpec shape;
  shape.sheets = {{"S", "worksheets/sheet1.xml",
                   "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"}};
  const std::string bytes = xlsx_of(shape);
  const auto package = open_zip_bytes(bytes);
  ASSERT_TRUE(package);
  for (const std::size_t cap : {2u, 3u}) {
    SharedStrings no_strings;
    std::vector<bool> no_styles;
    SheetContext context{&no_strings, &no_styles, false};
    context.cells_cap = cap;
    int cells = 0;
    const auto read = read_sheet_cells(
        *package, "xl/worksheets/sheet1.xml", context, "S", [&](const XlsxCell&) { ++cells; },
        scratch_);
    EXPECT_EQ(read ? std::optional<std::size_t>(read->cells) : std::nullopt,
              cap == 3 ? std::optional<std::size_t>(3) : std::nullopt)
        << cap;
    EXPECT_EQ(cells, cap == 3 ? 3 : 0) << cap;
  }
}

// `count` copies of a cell written without its address, ten thousand to a row.
std::string rows_of(std::size_t count, std::string_view cell) {
  std::string rows;
  for (std::size_t row = 0; row * 10000 < count; ++row) {
    rows += "<row>";
    for (std::size_t i = row * 10000; i < count && i < (row + 1) * 10000; ++i) rows += cell;
    rows += "</row>";
  }
  return rows;
}

std::string shared_string_of(std::size_t bytes, char c) {
  return "<si><t>" + std::string(bytes, c) + "</t></si>";
}

// A search reads every byte a workbook hands on: the text of each cell and the name of its
// sheet with it. A shared string is written once however many cells name it, and a sheet's
// name once however many cells it holds, so a file of a few kilobytes could hand on hundreds of
// gigabytes. What a workbook hands on is held to its inflated bytes; real ones read whole.
TEST_P(XlsxReader, WhatCellsHandOnIsBoundedByTheBytesOfTheWorkbook) {
  struct Case {
    const char* what;
    WorkbookSpec shape;
    bool ok;
    std::size_t cells;  // handed on
  };
  const auto one_sheet = [](std::string strings, std::string name, std::string data) {
    WorkbookSpec shape;
    shape.shared_strings = std::move(strings);
    shape.sheets = {{std::move(name), "worksheets/sheet1.xml", std::move(data)}};
    return shape;
  };
  std::string several_strings;
  std::string several_cells;
  for (int i = 0; i < 50; ++i) several_strings += shared_string_of(40, static_cast<char>('A' + i));
  for (int i = 0; i < 1000; ++i) {
    several_cells += "<c t=\"s\"><v>" + std::to_string(i % 50) + "</v></c>";
  }
  WorkbookSpec two_sheets;
  two_sheets.shared_strings = shared_string_of(1u << 20, 'x');
  two_sheets.sheets = {{"A", "worksheets/sheet1.xml", rows_of(40, "<c t=\"s\"><v>0</v></c>")},
                       {"B", "worksheets/sheet2.xml", rows_of(40, "<c t=\"s\"><v>0</v></c>")}};
  const std::vector<Case> cases = {
      {"3 MiB string named by 100000 cells",
       one_sheet(shared_string_of(3u << 20, 'x'), "S", rows_of(100000, "<c t=\"s\"><v>0</v></c>")),
       false, 0},
      {"1 MiB sheet name brought by 100000 number cells",
       one_sheet("", std::string(1u << 20, 'n'), rows_of(100000, "<c><v>1</v></c>")), false, 0},
      // Each sheet alone stays within the bytes, both together do not: the second is refused.
      {"1 MiB string named by 40 cells in each of two sheets", two_sheets, false, 40},
      {"50 strings named by 20 cells each",
       one_sheet(several_strings, "S", rows_of(1, several_cells)), true, 1000},
      {"2 KiB text copied down 10000 rows",
       one_sheet(shared_string_of(2048, 't'), "S", rows_of(10000, "<c t=\"s\"><v>0</v></c>")), true,
       10000},
  };
  for (const Case& c : cases) {
    const Parts parts = xlsx_parts(c.shape);
    std::uint64_t inflated = 0;  // every part of these is read once
    for (const auto& [name, text] : parts) inflated += text.size();
    std::size_t cells = 0;
    std::uint64_t bytes = 0;
    const bool ok = read_xlsx_bytes(
        zip_of(parts),
        [&](const XlsxCell& cell) {
          ++cells;
          bytes += cell.sheet.size() + cell.text.size();
        },
        scratch_);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(cells, c.cells) << c.what;
    EXPECT_LE(bytes, handed_on_allowance_bytes + handed_on_per_inflated_byte * inflated) << c.what;
  }
}

// A sheet whose cells would hold more than a scratch keeps is judged by their counts and read
// again to hand them on: it must hand on what a sheet kept whole does, in order or not, and
// nothing where it is refused once all of it has been read.
TEST_P(XlsxReader, ASheetTooLargeToKeepHandsOnWhatAKeptOneDoes) {
  std::string in_order;
  std::string reversed;
  for (int row = 1; row <= 200; ++row) {
    const std::string cells = "<c t=\"inlineStr\"><is><t>" + std::string(row, 'a') +
                              "</t></is></c><c t=\"s\"><v>0</v></c><c><v>" + std::to_string(row) +
                              "</v></c>";
    in_order += "<row>" + cells + "</row>";
    reversed = "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>" + reversed;
  }
  struct Case {
    const char* what;
    std::string rows;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"in order", in_order, true},
      {"rows stored last first", reversed, true},
      {"a damaged cell at the end", in_order + "<row><c t=\"s\"><v>4</v></c></row>", false},
  };
  for (const Case& c : cases) {
    WorkbookSpec shape;
    shape.shared_strings = shared_string_of(10, 's');
    shape.sheets = {{"S", "worksheets/sheet1.xml", c.rows},
                    {"T", "worksheets/sheet2.xml", "<row><c><v>1</v></c></row>"}};
    const std::string bytes = xlsx_of(shape);
    OfficeScratch kept;
    kept.whole_part_cap = scratch_.whole_part_cap;
    kept.sheet_gathered_cap = std::numeric_limits<std::size_t>::max();
    const XlsxRun whole = read_with(bytes, kept);
    scratch_.sheet_gathered_cap = 4096;  // passed some way into the sheet
    const XlsxRun twice = read_with(bytes, scratch_);
    EXPECT_EQ(whole.ok, c.ok) << c.what;
    EXPECT_EQ(whole.cells.size(), c.ok ? 601u : 0u) << c.what;
    EXPECT_EQ(twice.ok, whole.ok) << c.what;
    EXPECT_EQ(twice.cells, whole.cells) << c.what;
  }
}

// Two sheets that name one relationship would have its part read twice, and the workbook keep
// its name once for each of them: a long name named by many sheets filled the memory before
// the part was found named twice.
TEST_P(XlsxReader, ARelationshipIsNamedByOneSheetAtMost) {
  WorkbookSpec shape;
  shape.sheets = {{"A", "worksheets/sheet1.xml", "<row><c><v>1</v></c></row>"},
                  {"B", "worksheets/sheet2.xml", "<row><c><v>2</v></c></row>"}};
  const Parts parts = xlsx_parts(shape);
  const std::string workbook = part_text(parts, "xl/workbook.xml");
  const std::string rels = part_text(parts, "xl/_rels/workbook.xml.rels");
  const std::vector<std::pair<const char*, Parts>> cases = {
      {"both name rId10",
       with_part(parts, "xl/workbook.xml", replaced(workbook, "rId11", "rId10"))},
      {"both name rId10, spelled with another prefix",
       with_part(parts, "xl/workbook.xml",
                 replaced(replaced(workbook, "xmlns:r=",
                                   "xmlns:q=\"" + std::string(rels_uri) + "\" xmlns:r="),
                          "r:id=\"rId11\"", "q:id=\"rId10\""))},
  };
  const std::string good = zip_of(parts);
  const auto package = open_zip_bytes(good);
  ASSERT_TRUE(package);
  const auto read = read_workbook(*package, scratch_);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->sheets.size(), 2u);
  for (const auto& [what, shared] : cases) {
    const std::string bytes = zip_of(shared);
    const auto sharing = open_zip_bytes(bytes);
    ASSERT_TRUE(sharing) << what;
    EXPECT_FALSE(read_workbook(*sharing, scratch_)) << what;
  }
  // Sheets without r:id name no relationship, not even one without Id: they have no part.
  const std::string without_ids = zip_of(with_part(
      with_part(parts, "xl/workbook.xml",
                replaced(replaced(workbook, " r:id=\"rId10\"", ""), " r:id=\"rId11\"", "")),
      "xl/_rels/workbook.xml.rels", replaced(rels, "Id=\"rId10\" ", "")));
  const auto no_parts = open_zip_bytes(without_ids);
  ASSERT_TRUE(no_parts);
  const auto unnamed = read_workbook(*no_parts, scratch_);
  ASSERT_TRUE(unnamed);
  ASSERT_EQ(unnamed->sheets.size(), 2u);
  EXPECT_FALSE(unnamed->sheets[0].part);
  EXPECT_FALSE(unnamed->sheets[1].part);
}

}  // namespace
}  // namespace chazhao::testing
