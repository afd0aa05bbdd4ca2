#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/office/xml_stream.h"

namespace chazhao {

// Office parts come in two vocabularies with the same local names: transitional and strict.
inline bool is_wordprocessing_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

inline bool is_spreadsheet_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

inline XmlVocabulary vocabulary_of(std::string_view uri) {
  if (is_spreadsheet_uri(uri)) return XmlVocabulary::spreadsheet;
  if (is_wordprocessing_uri(uri)) return XmlVocabulary::wordprocessing;
  return XmlVocabulary::other;
}

// The namespace of r:id attributes that point into a part's relationships.
inline bool is_relationships_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
         uri == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

// Whether an attribute name as expat gives it is `local` with no namespace (a name in a
// namespace holds a space).
inline bool is_plain_attribute(const char* name, std::string_view local) {
  return std::strncmp(name, local.data(), local.size()) == 0 && name[local.size()] == '\0';
}

inline constexpr std::string_view markup_compatibility_uri =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Text gathered for one paragraph or one cell beyond this is taken for a hostile file.
inline constexpr std::size_t office_text_cap_bytes = 16u << 20;

}  // namespace chazhao
