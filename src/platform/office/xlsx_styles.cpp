#include "platform/office/xlsx_styles.h"

#include <charconv>
#include <unordered_map>

#include "platform/office/xlsx_values.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/xml_stream.h"

namespace chazhao {
namespace {

// Workbooks hold at most some 64000 styles; more is a hostile file.
constexpr std::size_t styles_cap = 1u << 20;

struct StylesRead {
  int depth = 0;
  int cell_xfs_depth = -1;
  std::unordered_map<int, bool> custom_is_date;  // numFmtId -> shows a date
  std::vector<int> xf_formats;                   // numFmtId of each cellXfs entry
};

int number_attribute(const char** attributes, std::string_view local) {
  const char* text = xml_attribute(attributes, {}, local);
  int value = 0;
  if (text != nullptr) std::from_chars(text, text + std::char_traits<char>::length(text), value);
  return value;
}

void on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto parser = static_cast<XML_Parser>(user);
  auto& read = *static_cast<StylesRead*>(XML_GetUserData(parser));
  const int depth = ++read.depth;
  const XmlName element = split_xml_name(name);
  if (!is_spreadsheet_uri(element.uri)) return;
  if (element.local == "numFmt") {
    const char* code = xml_attribute(attributes, {}, "formatCode");
    if (read.custom_is_date.size() >= styles_cap) return stop_xml_parser(parser);
    read.custom_is_date[number_attribute(attributes, "numFmtId")] =
        code != nullptr && format_code_is_date(code);
  } else if (element.local == "cellXfs" && depth == 2) {
    read.cell_xfs_depth = depth;
  } else if (element.local == "xf" && read.cell_xfs_depth == depth - 1) {
    if (read.xf_formats.size() >= styles_cap) return stop_xml_parser(parser);
    read.xf_formats.push_back(number_attribute(attributes, "numFmtId"));
  }
}

void on_end(void* user, const XML_Char*) {
  auto parser = static_cast<XML_Parser>(user);
  auto& read = *static_cast<StylesRead*>(XML_GetUserData(parser));
  if (read.cell_xfs_depth == read.depth) read.cell_xfs_depth = -1;
  --read.depth;
}

}  // namespace

std::optional<std::vector<bool>> read_date_styles(const ZipPackage& package,
                                                  std::string_view part) {
  XmlParserPtr parser = make_xml_parser();
  if (!parser) return std::nullopt;
  StylesRead read;
  XML_SetUserData(parser.get(), &read);
  XML_SetElementHandler(parser.get(), xml_guarded<on_start>, xml_guarded<on_end>);
  if (!parse_zip_part(package, part, parser.get())) return std::nullopt;
  std::vector<bool> is_date;
  is_date.reserve(read.xf_formats.size());
  for (const int id : read.xf_formats) {
    // A custom format may reuse a built-in id; the workbook's own definition wins.
    const auto custom = read.custom_is_date.find(id);
    is_date.push_back(custom != read.custom_is_date.end() ? custom->second
                                                          : builtin_format_is_date(id));
  }
  return is_date;
}

}  // namespace chazhao
