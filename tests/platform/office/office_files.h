#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/zip/zip_writer.h"

// Small office files built by the tests: a zip of the parts a case needs, nothing more.
namespace chazhao::testing {

using Parts = std::vector<std::pair<std::string, std::string>>;

inline std::string read_whole_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The zip archive holding the parts, deflated (or as `options` say), in the order given.
inline std::string zip_of(const Parts& parts, ZipWriteOptions options = {}) {
  ZipWriter writer(options);
  for (const auto& [name, content] : parts) writer.add(name, content);
  return writer.finish();
}

inline constexpr std::string_view word_uri =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view sheet_uri =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view rels_uri =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string package_rels(std::string_view target) {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "officeDocument\" Target=\"") +
         std::string(target) + "\"/></Relationships>";
}

// word/document.xml around the body's inner XML; `uri` picks the vocabulary.
inline std::string document_xml(std::string_view body, std::string_view uri = word_uri) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"" +
         std::string(uri) +
         "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
         "<w:body>" +
         std::string(body) + "</w:body></w:document>";
}

inline Parts docx_parts(std::string_view body, std::string_view uri = word_uri) {
  return {{"_rels/.rels", package_rels("word/document.xml")},
          {"word/document.xml", document_xml(body, uri)}};
}

inline std::string docx_of(std::string_view body, std::string_view uri = word_uri) {
  return zip_of(docx_parts(body, uri));
}

// A workbook: sheets as (name, part, sheetData inner XML) in workbook order; the parts are
// stored in reverse order so that file order never stands in for workbook order.
struct SheetSpec {
  std::string name;
  std::string part;  // relationship target as written, relative to xl/ or absolute
  std::string data;  // the inner XML of sheetData
};

struct WorkbookSpec {
  std::vector<SheetSpec> sheets;
  std::string shared_strings;  // inner XML of sst; no part when empty
  std::string styles;          // inner XML of styleSheet; no part when empty
  bool date1904 = false;
  std::string uri = std::string(sheet_uri);
  std::string relationships_uri = std::string(rels_uri);
};

inline std::string part_name_of(std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

inline Parts xlsx_parts(const WorkbookSpec& shape) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  std::string workbook =
      head + "<workbook xmlns=\"" + shape.uri + "\" xmlns:r=\"" + shape.relationships_uri + "\">";
  if (shape.date1904) workbook += "<workbookPr date1904=\"1\"/>";
  workbook += "<sheets>";
  std::string rels = head +
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  Parts sheets;
  for (std::size_t i = 0; i < shape.sheets.size(); ++i) {
    const SheetSpec& sheet = shape.sheets[i];
    const std::string id = "rId" + std::to_string(i + 10);
    workbook += "<sheet name=\"" + sheet.name + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id +
            "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "worksheet\" Target=\"" +
            sheet.part + "\"/>";
    sheets.emplace_back(part_name_of(sheet.part), head + "<worksheet xmlns=\"" + shape.uri +
                                                      "\"><sheetData>" + sheet.data +
                                                      "</sheetData></worksheet>");
  }
  workbook += "</sheets></workbook>";
  Parts parts = {{"_rels/.rels", package_rels("xl/workbook.xml")}, {"xl/workbook.xml", workbook}};
  if (!shape.shared_strings.empty()) {
    rels +=
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml", head + "<sst xmlns=\"" + shape.uri + "\">" +
                                                   shape.shared_strings + "</sst>");
  }
  if (!shape.styles.empty()) {
    rels +=
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
    parts.emplace_back("xl/styles.xml", head + "<styleSheet xmlns=\"" + shape.uri + "\">" +
                                            shape.styles + "</styleSheet>");
  }
  rels += "</Relationships>";
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  parts.insert(parts.end(), sheets.rbegin(), sheets.rend());
  return parts;
}

inline std::string xlsx_of(const WorkbookSpec& shape) {
  return zip_of(xlsx_parts(shape));
}

// The content of one part; empty when there is none.
inline std::string part_text(const Parts& parts, const std::string& name) {
  for (const auto& [part, text] : parts) {
    if (part == name) return text;
  }
  return {};
}

// `text` with every `from` replaced by `to`.
inline std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Replaces the content of one part (or adds it).
inline Parts with_part(Parts parts, const std::string& name, std::string content) {
  for (auto& [part, text] : parts) {
    if (part == name) {
      text = std::move(content);
      return parts;
    }
  }
  parts.emplace_back(name, std::move(content));
  return parts;
}

}  // namespace chazhao::testing
