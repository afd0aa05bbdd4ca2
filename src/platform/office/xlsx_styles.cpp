#include "platform/office/xlsx_styles.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <vector>

#include "platform/office/xlsx_values.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/xml_stream.h"

namespace chazhao {
namespace {

// Workbooks hold at most some 64000 styles; more is a hostile file.
constexpr std::size_t styles_cap = 1u << 20;

struct CustomFormat {
  int id;  // numFmtId
  bool is_date;
};

struct StylesRead {
  int depth = 0;
  int cell_xfs_depth = -1;
  // Only the numFmts of the style sheet define the formats of cells: those of the differential
  // formats (dxfs) are what conditional formatting shows, and may give a built-in id another code.
  int formats_depth = -1;
  // In the order the part defines them. Not hashed: the ids are the file's to choose, and ids
  // chosen to fall into one bucket made a part of a few megabytes take seconds.
  std::vector<CustomFormat> custom_formats;
  std::vector<int> xf_formats;  // numFmtId of each cellXfs entry
};

int number_attribute(const char** attributes, std::string_view local) {
  const char* text = xml_attribute(attributes, {}, local);
  int value = 0;
  if (text != nullptr) std::from_chars(text, text + std::char_traits<char>::length(text), value);
  return value;
}

bool xml_start(StylesRead& read, const XmlName& element, const char** attributes) {
  const int depth = ++read.depth;
  if (element.vocabulary != XmlVocabulary::spreadsheet) return true;
  if (element.local == "numFmts" && depth == 2) {
    read.formats_depth = depth;
  } else if (element.local == "numFmt" && read.formats_depth == depth - 1) {
    const char* code = xml_attribute(attributes, {}, "formatCode");
    if (read.custom_formats.size() >= styles_cap) return false;
    read.custom_formats.push_back(
        {number_attribute(attributes, "numFmtId"), code != nullptr && format_code_is_date(code)});
  } else if (element.local == "cellXfs" && depth == 2) {
    read.cell_xfs_depth = depth;
  } else if (element.local == "xf" && read.cell_xfs_depth == depth - 1) {
    if (read.xf_formats.size() >= styles_cap) return false;
    read.xf_formats.push_back(number_attribute(attributes, "numFmtId"));
  }
  return true;
}

bool xml_end(StylesRead& read) {
  if (read.cell_xfs_depth == read.depth) read.cell_xfs_depth = -1;
  if (read.formats_depth == read.depth) read.formats_depth = -1;
  --read.depth;
  return true;
}

bool xml_text(StylesRead&, std::string_view) {
  return true;
}

}  // namespace

std::optional<std::vector<bool>> read_date_styles(const ZipPackage& package, std::string_view part,
                                                  OfficeScratch& scratch) {
  StylesRead read;
  if (!read_xml_part(package, part, xml_events_of(read), scratch)) return std::nullopt;
  // By id, each id's definitions in their order: the last of them is the one that counts.
  std::vector<CustomFormat>& custom = read.custom_formats;
  std::stable_sort(custom.begin(), custom.end(),
                   [](const CustomFormat& a, const CustomFormat& b) { return a.id < b.id; });
  std::vector<bool> is_date;
  is_date.reserve(read.xf_formats.size());
  for (const int id : read.xf_formats) {
    // A custom format may reuse a built-in id; the workbook's own definition wins.
    const auto after =
        std::upper_bound(custom.begin(), custom.end(), id,
                         [](int wanted, const CustomFormat& format) { return wanted < format.id; });
    const bool defined = after != custom.begin() && std::prev(after)->id == id;
    is_date.push_back(defined ? std::prev(after)->is_date : builtin_format_is_date(id));
  }
  return is_date;
}

}  // namespace chazhao
