#include "platform/office/zip_relationships.h"

#include "platform/office/xml_events.h"
#include "platform/office/xml_stream.h"

namespace chazhao {
namespace {

constexpr std::string_view package_relationships_uri =
    "http://schemas.openxmlformats.org/package/2006/relationships";
// A package part lists a handful of relationships; a workbook one per sheet. Far more is damage.
constexpr std::size_t relationships_cap = 100000;
// A target read against the folder of its part keeps that folder in front of it, and the
// folder, a zip entry name of up to 64 KiB, is written only once. Counted once for each such
// target, it may come to this much: a workbook of 100000 sheets keeps its "xl/" in 300 KB.
constexpr std::size_t relationships_folder_budget_bytes = 4u << 20;

struct RelationshipsRead {
  std::string source_part;
  std::size_t folder_bytes = 0;  // of the source part, kept in front of a relative target
  std::size_t folder_bytes_kept = 0;
  std::vector<PartRelationship> relationships;
};

const char* attribute_or_empty(const char** attributes, std::string_view local) {
  const char* value = xml_attribute(attributes, {}, local);
  return value != nullptr ? value : "";
}

bool xml_start(RelationshipsRead& read, const XmlName& element, const char** attributes) {
  if (element.local != "Relationship" || element.uri != package_relationships_uri) return true;
  if (read.relationships.size() >= relationships_cap) return false;
  PartRelationship relationship;
  relationship.id = attribute_or_empty(attributes, "Id");
  relationship.type = attribute_or_empty(attributes, "Type");
  if (std::string_view(attribute_or_empty(attributes, "TargetMode")) != "External") {
    const std::string_view target = attribute_or_empty(attributes, "Target");
    // Counted before the target is resolved: resolving it costs the folder's length too.
    if (!target.empty() && target.front() != '/' && target.front() != '\\') {
      read.folder_bytes_kept += read.folder_bytes;
      if (read.folder_bytes_kept > relationships_folder_budget_bytes) return false;
    }
    relationship.target = resolve_part_target(read.source_part, target);
  }
  read.relationships.push_back(std::move(relationship));
  return true;
}

bool xml_end(RelationshipsRead&) {
  return true;
}

bool xml_text(RelationshipsRead&, std::string_view) {
  return true;
}

}  // namespace

std::string relationships_part_of(std::string_view part) {
  const auto slash = part.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash + 1);
  const std::string_view file = slash == std::string_view::npos ? part : part.substr(slash + 1);
  std::string rels(folder);
  rels += "_rels/";
  rels += file;
  rels += ".rels";
  return rels;
}

std::optional<std::string> resolve_part_target(std::string_view source_part,
                                               std::string_view target) {
  if (target.empty()) return std::nullopt;
  // A scheme ("http:", "file:") or a drive ("C:") before the first slash names something
  // outside the package.
  const auto colon = target.find(':');
  if (colon != std::string_view::npos && colon < target.find('/')) return std::nullopt;

  // The name is built in place, a slash before each segment but the first: a segment of the
  // folder costs no more than its bytes, and ".." takes back the last segment.
  std::string part;
  std::size_t segments = 0;
  const auto push = [&](std::string_view segment) {
    if (segments++ != 0) part += '/';
    part += segment;
  };
  std::string_view rest = target;
  if (rest.front() == '/' || rest.front() == '\\') {
    rest.remove_prefix(1);
  } else {
    const auto slash = source_part.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? "" : source_part.substr(0, slash);
    while (!folder.empty()) {
      const auto next = folder.find('/');
      push(folder.substr(0, next));
      folder = next == std::string_view::npos ? "" : folder.substr(next + 1);
    }
  }
  while (!rest.empty()) {
    const auto next = rest.find_first_of("/\\");
    const std::string_view segment = rest.substr(0, next);
    rest = next == std::string_view::npos ? "" : rest.substr(next + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (segments == 0) return std::nullopt;
      if (--segments == 0) {
        part.clear();
      } else {
        part.resize(part.rfind('/'));
      }
      continue;
    }
    push(segment);
  }
  if (segments == 0) return std::nullopt;
  return part;
}

std::optional<std::vector<PartRelationship>> read_relationships(const ZipPackage& package,
                                                                std::string_view source_part,
                                                                OfficeScratch& scratch) {
  const std::string rels = relationships_part_of(source_part);
  if (!zip_has_part(package, rels)) return std::vector<PartRelationship>{};
  RelationshipsRead read;
  read.source_part = source_part;
  const auto slash = source_part.rfind('/');
  read.folder_bytes = slash == std::string_view::npos ? 0 : slash + 1;
  if (!read_xml_part(package, rels, xml_events_of(read), scratch)) return std::nullopt;
  return std::move(read.relationships);
}

const PartRelationship* find_relationship(const std::vector<PartRelationship>& relationships,
                                          std::string_view kind) {
  for (const PartRelationship& relationship : relationships) {
    const std::string_view type = relationship.type;
    if (type.size() > kind.size() && type.ends_with(kind) &&
        type[type.size() - kind.size() - 1] == '/') {
      return &relationship;
    }
  }
  return nullptr;
}

std::optional<std::string> main_part_of(const ZipPackage& package, std::string_view fallback,
                                        OfficeScratch& scratch) {
  const auto relationships = read_relationships(package, "", scratch);
  if (!relationships) return std::nullopt;
  const PartRelationship* main = find_relationship(*relationships, "officeDocument");
  if (main == nullptr) {
    if (!zip_has_part(package, fallback)) return std::nullopt;
    return std::string(fallback);
  }
  if (!main->target || !zip_has_part(package, *main->target)) return std::nullopt;
  return main->target;
}

}  // namespace chazhao
