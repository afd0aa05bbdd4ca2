#pragma once

#include <expat.h>

#include <memory>
#include <string_view>

#include "platform/zip_package.h"

namespace chazhao {

// Element names arrive as "<namespace URI> <local name>" (a space cannot occur in a URI), so
// transitional and strict documents are told apart by URI, never by prefix.
inline constexpr char xml_namespace_separator = ' ';

struct XmlName {
  std::string_view uri;  // empty for a name without namespace
  std::string_view local;
};
XmlName split_xml_name(const char* name);

// The value of the attribute with this URI and local name, or nullptr.
const char* xml_attribute(const char** attributes, std::string_view uri, std::string_view local);

using XmlParserPtr = std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)>;

// A namespace-aware parser that stops at any DOCTYPE: office parts never carry one, and
// refusing it shuts out entity expansion altogether. Every handler receives the parser itself
// as its first argument; the reader's own state is XML_GetUserData(parser).
XmlParserPtr make_xml_parser();

// Handlers call this to end the parse early with a failure (a cap reached, a damaged value).
void stop_xml_parser(XML_Parser parser);

// Streams one zip part through the parser in large chunks. False when the part cannot be read,
// the XML is not well formed, a DOCTYPE appears, or a handler stopped the parser.
bool parse_zip_part(const ZipPackage& package, std::string_view name, XML_Parser parser);

}  // namespace chazhao
