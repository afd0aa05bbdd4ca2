#pragma once

#include <expat.h>

#include <memory>
#include <new>
#include <random>
#include <string_view>

#include "platform/office/zip_package.h"

namespace chazhao {

// Element names arrive as "<namespace URI> <local name>" (a space cannot occur in a URI), so
// transitional and strict documents are told apart by URI, never by prefix.
inline constexpr char xml_namespace_separator = ' ';

// The vocabularies the readers look for. The pass over plain parts tells it once per namespace
// declaration instead of comparing URIs element by element.
enum class XmlVocabulary : unsigned char { other, spreadsheet, wordprocessing };

struct XmlName {
  std::string_view uri;  // empty for a name without namespace
  std::string_view local;
  XmlVocabulary vocabulary = XmlVocabulary::other;  // the vocabulary of `uri`
};
XmlName split_xml_name(const char* name);

// The value of the attribute with this URI and local name, or nullptr.
const char* xml_attribute(const char** attributes, std::string_view uri, std::string_view local);

using XmlParserPtr = std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)>;

// Where each parser's hash salt comes from: a fresh random salt for each parser's hash tables,
// so that names chosen to collide cannot make a part's parse quadratic. Without one, expat
// asks the system for random bytes for every parser, a workbook's five or six parsers
// included; a generator seeded once for its reader gives them without a system call.
using XmlSalts = std::mt19937_64;

// A namespace-aware parser that stops at any DOCTYPE: office parts never carry one, and
// refusing it shuts out entity expansion altogether. Every handler receives the parser itself
// as its first argument; the reader's own state is XML_GetUserData(parser).
XmlParserPtr make_xml_parser(XmlSalts& salts);

// Handlers call this to end the parse early with a failure (a cap reached, a damaged value).
void stop_xml_parser(XML_Parser parser);

// Streams one zip part through the parser in large chunks. False when the part cannot be read,
// the XML is not well formed, a DOCTYPE appears, or a handler stopped the parser. Throws
// std::bad_alloc when a handler ran out of memory (see xml_guarded).
bool parse_zip_part(const ZipPackage& package, std::string_view name, XML_Parser parser);

// Handlers run inside expat, which is C: no exception may cross it. A handler registered as
// xml_guarded<handler> that runs out of memory stops the parser and marks it by clearing its
// user data (no handler runs after that); parse_zip_part then throws the failure again on our
// side of expat. Any other exception of a handler is a failed read.
template <auto handler>
struct XmlGuard;

template <typename... Args, void (*handler)(void*, Args...)>
struct XmlGuard<handler> {
  static void call(void* user, Args... args) noexcept {
    const auto parser = static_cast<XML_Parser>(user);
    if (XML_GetUserData(parser) == nullptr) return;
    try {
      handler(user, args...);
    } catch (const std::bad_alloc&) {
      XML_SetUserData(parser, nullptr);
      XML_StopParser(parser, XML_FALSE);
    } catch (...) {
      XML_StopParser(parser, XML_FALSE);
    }
  }
};

template <auto handler>
inline constexpr auto xml_guarded = &XmlGuard<handler>::call;

}  // namespace chazhao
