#include "platform/office/xlsx_workbook.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/office/office_scratch.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/xml_stream.h"
#include "platform/office/zip_relationships.h"

namespace chazhao {
namespace {

// A workbook's sheet count is limited only by memory; this is far beyond any real one.
constexpr std::size_t sheets_cap = 100000;

struct SheetEntry {
  std::string name;
  std::string relationship_id;
};

struct WorkbookRead {
  std::vector<SheetEntry> sheets;
  bool date1904 = false;
  bool saw_workbook = false;
  int depth = 0;
};

bool xml_start(WorkbookRead& read, const XmlName& element, const char** attributes) {
  const int depth = ++read.depth;
  if (element.vocabulary != XmlVocabulary::spreadsheet) return true;
  if (depth == 1) {
    read.saw_workbook = element.local == "workbook";
  } else if (depth == 2 && element.local == "workbookPr") {
    const char* flag = xml_attribute(attributes, {}, "date1904");
    read.date1904 =
        flag != nullptr && (std::string_view(flag) == "1" || std::string_view(flag) == "true");
  } else if (depth == 3 && element.local == "sheet") {
    if (read.sheets.size() >= sheets_cap) return false;
    SheetEntry sheet;
    if (const char* sheet_name = xml_attribute(attributes, {}, "name")) sheet.name = sheet_name;
    for (const char** at = attributes; *at != nullptr; at += 2) {
      const XmlName attribute = split_xml_name(at[0]);
      if (attribute.local == "id" && is_relationships_uri(attribute.uri)) {
        sheet.relationship_id = at[1];
      }
    }
    read.sheets.push_back(std::move(sheet));
  }
  return true;
}

bool xml_end(WorkbookRead& read) {
  --read.depth;
  return true;
}

bool xml_text(WorkbookRead&, std::string_view) {
  return true;
}

// The name of the entry that stands for a part where the package holds it: however a target
// spells the part, a part named twice is then found named twice.
std::string part_as_stored(const ZipPackage& package, std::string part) {
  if (const auto stored = zip_part_name(package, part)) return std::string(*stored);
  return part;
}

// The part of the first relationship of this kind, else the usual part where it exists.
// False when the relationship points outside the package.
bool find_related_part(const ZipPackage& package,
                       const std::vector<PartRelationship>& relationships, std::string_view kind,
                       const std::string& fallback, std::optional<std::string>& part) {
  if (const PartRelationship* found = find_relationship(relationships, kind)) {
    if (!found->target) return false;
    part = part_as_stored(package, *found->target);
    return true;
  }
  if (zip_has_part(package, fallback)) part = part_as_stored(package, fallback);
  return true;
}

}  // namespace

std::optional<Workbook> read_workbook(const ZipPackage& package, OfficeScratch& scratch) {
  const auto main = main_part_of(package, "xl/workbook.xml", scratch);
  if (!main) return std::nullopt;
  const auto relationships = read_relationships(package, *main, scratch);
  if (!relationships) return std::nullopt;

  WorkbookRead read;
  if (!read_xml_part(package, *main, xml_events_of(read), scratch) || !read.saw_workbook) {
    return std::nullopt;
  }

  std::unordered_map<std::string_view, const PartRelationship*> by_id;
  for (const PartRelationship& relationship : *relationships) {
    by_id.emplace(relationship.id, &relationship);
  }
  Workbook workbook;
  workbook.date1904 = read.date1904;
  // A relationship named by a second sheet would have its part read twice: the workbook is
  // refused as one whose sheets share a part is, before the part's name is kept once more for
  // every sheet that names it.
  std::unordered_set<decltype(by_id)::mapped_type> named;
  for (SheetEntry& entry : read.sheets) {
    WorkbookSheet sheet{std::move(entry.name), std::nullopt};
    const auto found =
        entry.relationship_id.empty() ? by_id.end() : by_id.find(entry.relationship_id);
    if (found != by_id.end()) {
      if (!named.insert(found->second).second) return std::nullopt;
      if (found->second->target) {
        sheet.part = part_as_stored(package, *found->second->target);
      } else {
        sheet.leaves_package = true;
      }
    }
    workbook.sheets.push_back(std::move(sheet));
  }
  // The parts named by the fallbacks are where every writer puts them when it lists no
  // relationship for them.
  const std::string folder = main->substr(0, main->rfind('/') + 1);
  if (!find_related_part(package, *relationships, "sharedStrings", folder + "sharedStrings.xml",
                         workbook.shared_strings_part) ||
      !find_related_part(package, *relationships, "styles", folder + "styles.xml",
                         workbook.styles_part)) {
    return std::nullopt;
  }
  return workbook;
}

}  // namespace chazhao
