#pragma once

// The rules every XML part of an office file is read by, whatever its size, and where each
// is enforced. All parts go one way: one expat parser per thread, reset for each part.
//
//   rule                                             enforced in
//   well-formed XML 1.0 as expat judges it, in the   xml_part.cpp (the parser's verdict is the
//   encoding the part declares                       reader's; no other check of the bytes)
//   no DOCTYPE: office parts never carry one, and    xml_part.cpp (a DOCTYPE stops the parse;
//   refusing it shuts out entity declarations and    parameter entities are never parsed)
//   their expansion; only the five predefined
//   entities and character references remain
//   hash tables salted afresh for every part, so     xml_part.cpp
//   that names chosen to collide stay linear
//   a part inflates to at most 256 MiB, past 8 MiB   zip_package.cpp, counted on the bytes
//   to at most 200 times its compressed bytes; all   actually inflated, whether a part is
//   parts of a file to 1 GiB                         inflated whole or in chunks
//   names by namespace URI, never by prefix: the     the readers, through XmlName
//   transitional and strict vocabularies share
//   their local names
//
// A part is inflated whole into the parser's own buffer and parsed in one call when its
// headers say it is deflated and holds at most xml_whole_part_cap_bytes; otherwise it is
// inflated in chunks into the same buffer and parsed chunk by chunk. Either way the same
// parser sees the same bytes with the same handlers, and nothing reaches a handler before the
// parser has read it: a part's verdict and texts never depend on how it was fed. Only how the
// text of one element may arrive in pieces differs, and the readers join the pieces.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace chazhao {

inline constexpr std::uint64_t zip_part_cap_bytes = 256ull << 20;
inline constexpr std::uint64_t zip_ratio_floor_bytes = 8ull << 20;
inline constexpr std::uint64_t zip_ratio_cap = 200;
inline constexpr std::uint64_t zip_package_cap_bytes = 1ull << 30;

// A part read whole sits in the parser's buffer of its thread, which keeps it for the next
// part: this bounds what a thread keeps (expat rounds its buffer up to a power of two).
inline constexpr std::size_t xml_whole_part_cap_bytes = 4u << 20;

// Text gathered for one paragraph or one cell beyond this is taken for a hostile file.
inline constexpr std::size_t office_text_cap_bytes = 16u << 20;

// Element names arrive as "<namespace URI> <local name>" (a space cannot occur in a URI).
inline constexpr char xml_namespace_separator = ' ';

inline bool is_wordprocessing_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/wordprocessingml/main";
}

inline bool is_spreadsheet_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         uri == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

// The namespace of r:id attributes that point into a part's relationships.
inline bool is_relationships_uri(std::string_view uri) {
  return uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships" ||
         uri == "http://purl.oclc.org/ooxml/officeDocument/relationships";
}

inline constexpr std::string_view package_relationships_uri =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view markup_compatibility_uri =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The vocabularies the readers look for, told once per element's URI.
enum class XmlVocabulary : unsigned char { other, spreadsheet, wordprocessing };

inline XmlVocabulary vocabulary_of(std::string_view uri) {
  if (is_spreadsheet_uri(uri)) return XmlVocabulary::spreadsheet;
  if (is_wordprocessing_uri(uri)) return XmlVocabulary::wordprocessing;
  return XmlVocabulary::other;
}

// Whether an attribute name as expat gives it is `local` with no namespace (a name in a
// namespace holds a space).
inline bool is_plain_attribute(const char* name, std::string_view local) {
  return std::strncmp(name, local.data(), local.size()) == 0 && name[local.size()] == '\0';
}

}  // namespace chazhao
