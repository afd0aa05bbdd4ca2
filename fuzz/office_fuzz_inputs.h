#pragma once

// What the document and workbook fuzz targets do with one input; the corpus replay test in
// tests/platform/office runs the same on every committed seed.
//
// An input goes to the reader twice: as a whole package, and wrapped as one part of a small
// valid package. Mutated zip bytes mostly fail their CRC check, so the wrapped form is what lets
// the fuzzer reach the XML handlers.
//
// Each read is made twice, once as the program reads (small plain parts read whole in one pass)
// and once with every part streamed through expat, and the two must hand on the same texts
// with the same verdict: otherwise the pass judged a part otherwise than expat, and the input
// aborts as a crash would.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_reader.h"
#include "platform/office/xml_events.h"
#include "support/zip/zip_writer.h"

namespace chazhao::fuzzing {

using PartList = std::vector<std::pair<std::string, std::string_view>>;

// A zip held in memory with its parts stored, not deflated: fast to build.
inline std::string stored_zip(const PartList& parts) {
  testing::ZipWriter writer({.deflated = false});
  for (const auto& [name, content] : parts) writer.add(name, content);
  return writer.finish();
}

inline std::string package_rels(std::string_view target) {
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"" +
         std::string(target) + "\"/></Relationships>";
}

struct TextsRead {
  bool ok = false;
  std::vector<std::string> texts;
  bool operator==(const TextsRead&) const = default;
};

// `read` fills the texts and returns whether it succeeded; true here when it did on both paths
// (and with every sheet read twice). The reads share one scratch, as the reads of a worker do.
template <typename Read>
bool read_on_both_paths(Read read) {
  OfficeScratch scratch;
  const std::size_t program_cap = scratch.whole_part_cap;
  TextsRead streamed;
  scratch.whole_part_cap = 0;
  streamed.ok = read(streamed.texts, scratch);
  scratch.whole_part_cap = program_cap;
  TextsRead whole;
  whole.ok = read(whole.texts, scratch);
  if (!(whole == streamed)) std::abort();
  // Every sheet judged by its counts, then read again to hand its cells on.
  scratch.sheet_gathered_cap = 0;
  TextsRead twice;
  twice.ok = read(twice.texts, scratch);
  scratch.sheet_gathered_cap = sheet_gathered_cap_bytes;
  if (!(twice == whole)) std::abort();
  return whole.ok;
}

inline bool read_docx_on_both_paths(std::span<const char> bytes) {
  return read_on_both_paths([&](std::vector<std::string>& texts, OfficeScratch& scratch) {
    return read_docx_bytes(
        bytes, [&](std::string_view text) { texts.emplace_back(text); }, scratch);
  });
}

inline bool read_xlsx_on_both_paths(std::span<const char> bytes) {
  return read_on_both_paths([&](std::vector<std::string>& texts, OfficeScratch& scratch) {
    return read_xlsx_bytes(
        bytes,
        [&](const XlsxCell& cell) {
          texts.push_back(std::string(cell.sheet) + cell.address() + " " + std::string(cell.text));
        },
        scratch);
  });
}

// Both return how many of the two reads succeeded.
inline int run_docx_reader_input(std::span<const char> input) {
  int read = read_docx_on_both_paths(input) ? 1 : 0;
  const std::string rels = package_rels("word/document.xml");
  const std::string wrapped =
      stored_zip({{"_rels/.rels", rels}, {"word/document.xml", {input.data(), input.size()}}});
  return read + (read_docx_on_both_paths(wrapped) ? 1 : 0);
}

// A workbook of two sheets with shared strings and a date style; the first byte of a wrapped
// input picks the part it replaces.
inline int run_xlsx_reader_input(std::span<const char> input) {
  const int read = read_xlsx_on_both_paths(input) ? 1 : 0;
  if (input.empty()) return read;

  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rels_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string type = rels_ns + "/";
  PartList parts;
  const std::string rels = package_rels("xl/workbook.xml");
  const std::string workbook = "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rels_ns +
                               "\"><sheets><sheet name=\"B\" r:id=\"rId2\"/>"
                               "<sheet name=\"A\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string workbook_rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      type +
      "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" +
      type +
      "worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" +
      type +
      "sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "<Relationship Id=\"rId4\" Type=\"" +
      type +
      "styles\" Target=\"styles.xml\"/>"
      "</Relationships>";
  const std::string strings = "<sst xmlns=\"" + ns +
                              "\"><si><t>a</t></si><si><r><t>b</t></r><rPh><t>c</t></rPh></si>"
                              "</sst>";
  const std::string styles = "<styleSheet xmlns=\"" + ns +
                             "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy\"/>"
                             "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                             "</cellXfs></styleSheet>";
  const std::string sheet = "<worksheet xmlns=\"" + ns +
                            "\"><sheetData><row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c>"
                            "<c s=\"1\"><v>45000.5</v></c></row><row><c><v>1</v></c></row>"
                            "</sheetData></worksheet>";
  const std::string_view replacement(input.data() + 1, input.size() - 1);
  const int chosen = static_cast<unsigned char>(input[0]) % 4;
  parts = {{"_rels/.rels", rels},
           {"xl/workbook.xml", chosen == 0 ? replacement : std::string_view(workbook)},
           {"xl/_rels/workbook.xml.rels", workbook_rels},
           {"xl/sharedStrings.xml", chosen == 1 ? replacement : std::string_view(strings)},
           {"xl/styles.xml", chosen == 2 ? replacement : std::string_view(styles)},
           {"xl/worksheets/sheet1.xml", chosen == 3 ? replacement : std::string_view(sheet)},
           {"xl/worksheets/sheet2.xml", sheet}};
  return read + (read_xlsx_on_both_paths(stored_zip(parts)) ? 1 : 0);
}

}  // namespace chazhao::fuzzing
