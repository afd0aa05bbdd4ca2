// Writes a folder of generated documents and workbooks for the content benchmark:
//   bench_office_generator DIR DOCS PARAGRAPHS BOOKS CELLS
// Every 100th document and workbook holds the word "needle" once, so a query has few hits.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/zip/zip_writer.h"

namespace {

// The count of 14 is repeated in sentence() and must change with this list. The words go into the
// XML unescaped, so they must not contain markup characters such as & or <. None contains
// "needle", which keeps the hits to the planted ones.
const char* const words[] = {"report",  "quarter", "总结",  "计划", "budget",  "文件", "季度",
                             "meeting", "客户",    "sales", "数据", "project", "进度", "review"};

std::string sentence(std::mt19937_64& rng, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += words[rng() % 14];
  }
  return text;
}

// Builds the whole archive in memory, adding the parts in the order given, and then writes it in
// one call. The result is false when the file cannot be opened, written in full or closed.
bool write_zip(const std::string& path,
               const std::vector<std::pair<const char*, std::string>>& parts) {
  chazhao::testing::ZipWriter writer;
  for (const auto& [name, content] : parts) writer.add(name, content);
  const std::string bytes = writer.finish();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing comes first in the condition so that the file is closed even after a short write;
  // buffered data may reach the disk only here, so its result counts too.
  return std::fclose(out) == 0 && written;
}

// This is a printf format whose one %s takes the main part's path. A literal percent sign added
// here would have to be doubled.
const char* const rels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="%s"/>)"
    R"(</Relationships>)";

// snprintf cuts off whatever exceeds the buffer; the template takes a few hundred bytes, which
// leaves ample room for the short part names passed in.
std::string package_rels(const char* target) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, rels, target);
  return buffer;
}

// Makes a document of one run per paragraph, twelve words each. The needle goes to the end of the
// middle paragraph: with 200 paragraphs that is index 100. With none, the body stays empty and no
// needle is written.
bool write_docx(const std::string& path, std::mt19937_64& rng, int paragraphs, bool needle) {
  std::string body =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  for (int i = 0; i < paragraphs; ++i) {
    std::string text = sentence(rng, 12);
    if (needle && i == paragraphs / 2) text += " needle";
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
  }
  body += "</w:body></w:document>";
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  // The part names must agree with the paths inside the other parts: the package relationships
  // lead to word/document.xml, and the content types name the same path with a leading slash.
  return write_zip(path, {{"[Content_Types].xml", types},
                          {"_rels/.rels", package_rels("word/document.xml")},
                          {"word/document.xml", body}});
}

// Turns a column index counted from 0 into spreadsheet letters. There is no letter for zero, hence
// the step to counting from 1 and the minus one in each round. Index 27 becomes 28, gives 'B' and
// leaves 1, which gives 'A' in front: "AB". Index 25 gives "Z".
std::string column_name(int column) {
  std::string name;
  for (++column; column > 0; column = (column - 1) / 26)
    name.insert(name.begin(), 'A' + (column - 1) % 26);
  return name;
}

// Fills the sheet row by row, ten cells wide, alternating text and numbers. Texts gather in the
// shared strings while the sheet stores only their indexes, so both grow in the same loop.
bool write_xlsx(const std::string& path, std::mt19937_64& rng, int cells, bool needle) {
  const int columns = 10;
  std::string strings;
  int string_count = 0;
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  for (int i = 0; i < cells; ++i) {
    // Rows count from 1 and columns from 0: cell 23 falls in row 3, column 3, and has the address
    // D3.
    const int row = i / columns + 1;
    const int column = i % columns;
    if (column == 0) sheet += "<row r=\"" + std::to_string(row) + "\">";
    const std::string address = column_name(column) + std::to_string(row);
    if (i % 2 == 0) {
      std::string text = sentence(rng, 3);
      if (needle && i == cells / 2) text += " needle";
      strings += "<si><t>" + text + "</t></si>";
      // The type "s" marks the value as an index into the shared strings. Counting up after use
      // gives the index of the entry just appended: cell 4 is the third text and stores 2. Equal
      // texts still get separate entries.
      sheet += "<c r=\"" + address + "\" t=\"s\"><v>" + std::to_string(string_count++) + "</v></c>";
    } else {
      sheet += "<c r=\"" + address + "\"><v>" + std::to_string(rng() % 100000) + "</v></c>";
    }
    // The second condition closes a last row that is not full: with 23 cells, row 3 ends after its
    // third cell.
    if (column == columns - 1 || i == cells - 1) sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  // Assembled after the loop because the counts in its opening tag are known only then. The first
  // literal ends with the opening quote of the count attribute.
  const std::string shared =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
      std::to_string(string_count) + "\" uniqueCount=\"" + std::to_string(string_count) + "\">" +
      strings + "</sst>";
  const std::string workbook =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
  // The rId1 here is the one the workbook's sheet element refers to. Targets are relative to the
  // xl folder, so worksheets/sheet1.xml means xl/worksheets/sheet1.xml in the archive.
  const std::string workbook_rels =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(</Relationships>)";
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)";
  return write_zip(path, {{"[Content_Types].xml", types},
                          {"_rels/.rels", package_rels("xl/workbook.xml")},
                          {"xl/workbook.xml", workbook},
                          {"xl/_rels/workbook.xml.rels", workbook_rels},
                          {"xl/sharedStrings.xml", shared},
                          {"xl/worksheets/sheet1.xml", sheet}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s DIR DOCS PARAGRAPHS BOOKS CELLS\n", argv[0]);
    return 2;
  }
  // The folder must already exist, since opening a file for writing does not create it.
  const std::string dir = argv[1];
  const int docs = std::atoi(argv[2]), paragraphs = std::atoi(argv[3]);
  const int books = std::atoi(argv[4]), cells = std::atoi(argv[5]);
  // The seed is fixed, so equal arguments give equal content. One generator serves all files in
  // turn, so another number of documents or paragraphs also changes the text of the workbooks.
  std::mt19937_64 rng(1216);
  // The remainder 7 picks doc7, doc107 and so on: 250 documents hold three needles, and fewer than
  // eight hold none. The first failure ends the run with status 1 and leaves the files already
  // written in place.
  for (int i = 0; i < docs; ++i)
    if (!write_docx(dir + "/doc" + std::to_string(i) + ".docx", rng, paragraphs, i % 100 == 7))
      return std::fprintf(stderr, "cannot write document %d\n", i), 1;
  for (int i = 0; i < books; ++i)
    if (!write_xlsx(dir + "/book" + std::to_string(i) + ".xlsx", rng, cells, i % 100 == 7))
      return std::fprintf(stderr, "cannot write workbook %d\n", i), 1;
  std::printf("%d documents, %d workbooks\n", docs, books);
  return 0;
}
