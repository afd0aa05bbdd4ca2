/*
 * Runs the XML parts of a zip package through expat. A caller makes a parser, sets its own user
 * data and handlers on it, then streams a part through it. Handlers split the names expat reports
 * into URI and local name, and look up attributes by both.
 */
#include "platform/office/xml_stream.h"

#include "platform/office/xml_office_namespaces.h"

namespace chazhao {
namespace {

void refuse_doctype(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  // The user data is the parser itself, as make_xml_parser arranges; XML_FALSE makes the stop
  // final, so the parse ends in an error and cannot be resumed.
  XML_StopParser(static_cast<XML_Parser>(user_data), XML_FALSE);
}

unsigned long hash_salt(XmlSalts& salts) {
  unsigned long salt = 0;
  // Zero tells expat to find a salt of its own.
  while (salt == 0) salt = static_cast<unsigned long>(salts());
  return salt;
}

}  // namespace

XmlName split_xml_name(const char* name) {
  const std::string_view whole(name);
  // For "urn:a b" the URI is "urn:a" and the local name "b"; both views point into `name` and last
  // no longer than it.
  const auto space = whole.rfind(xml_namespace_separator);
  if (space == std::string_view::npos) return {{}, whole};
  const std::string_view uri = whole.substr(0, space);
  return {uri, whole.substr(space + 1), vocabulary_of(uri)};
}

const char* xml_attribute(const char** attributes, std::string_view uri, std::string_view local) {
  for (const char** at = attributes; *at != nullptr; at += 2) {
    const XmlName name = split_xml_name(at[0]);
    if (name.local == local && name.uri == uri) return at[1];
  }
  return nullptr;
}

XmlParserPtr make_xml_parser(XmlSalts& salts) {
  XmlParserPtr parser{XML_ParserCreateNS(nullptr, xml_namespace_separator), XML_ParserFree};
  // A null parser, when expat cannot allocate one, goes back to the caller as it is.
  if (parser) {
    XML_SetHashSalt(parser.get(), hash_salt(salts));
    XML_UseParserAsHandlerArg(parser.get());
    XML_SetStartDoctypeDeclHandler(parser.get(), refuse_doctype);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  }
  return parser;
}

void stop_xml_parser(XML_Parser parser) {
  XML_StopParser(parser, XML_FALSE);
}

bool parse_zip_part(const ZipPackage& package, std::string_view name, XML_Parser parser) {
  // Each chunk is inflated straight into expat's own buffer: no copy in between.
  const bool parsed = stream_zip_part(
      package, name,
      [&](std::size_t wanted) {
        return static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(wanted)));
      },
      [&](std::size_t length, bool last) {
        return XML_ParseBuffer(parser, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) ==
               XML_STATUS_OK;
      });
  // Null user data is the mark XmlGuard leaves, so a reader that never set its own gets bad_alloc
  // even after a successful parse.
  if (XML_GetUserData(parser) == nullptr || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
    throw std::bad_alloc();
  }
  return parsed;
}

}  // namespace chazhao
