#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "platform/office/office_scratch.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_plain_part.h"

namespace chazhao {
namespace {

// A part being streamed: what its handlers tell, and where they keep the last namespace.
struct Streamed {
  const XmlEvents* events;
  XmlLastNamespace* last;
};

Streamed& streamed_of(XML_Parser parser) {
  return *static_cast<Streamed*>(XML_GetUserData(parser));
}

// An element's name as expat gives it, "<URI> <local name>". A URI holds no space, so a name
// that begins with the last URI and a space is in that namespace.
XmlName streamed_name(const char* name, XmlLastNamespace& last) {
  if (last.length != 0 && std::strncmp(name, last.uri.data(), last.length) == 0 &&
      name[last.length] == xml_namespace_separator) {
    return {std::string_view(name, last.length), std::string_view(name + last.length + 1),
            last.vocabulary};
  }
  const XmlName split = split_xml_name(name);
  if (!split.uri.empty() && split.uri.size() < last.uri.size()) {
    std::memcpy(last.uri.data(), split.uri.data(), split.uri.size());
    last.uri[split.uri.size()] = '\0';
    last.length = split.uri.size();
    last.vocabulary = split.vocabulary;
  }
  return split;
}

void on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
  const auto parser = static_cast<XML_Parser>(user);
  Streamed& streamed = streamed_of(parser);
  const XmlEvents& events = *streamed.events;
  if (!events.start(events.state, streamed_name(name, *streamed.last), attributes)) {
    stop_xml_parser(parser);
  }
}

void on_end(void* user, const XML_Char*) {
  const auto parser = static_cast<XML_Parser>(user);
  const XmlEvents& events = *streamed_of(parser).events;
  if (!events.end(events.state)) stop_xml_parser(parser);
}

void on_characters(void* user, const XML_Char* data, int length) {
  const auto parser = static_cast<XML_Parser>(user);
  const XmlEvents& events = *streamed_of(parser).events;
  if (!events.text(events.state, std::string_view(data, static_cast<std::size_t>(length)))) {
    stop_xml_parser(parser);
  }
}

// A parser that tells the events of `streamed`, which outlives it.
XmlParserPtr events_parser(Streamed& streamed, OfficeScratch& scratch) {
  XmlParserPtr parser = make_xml_parser(scratch.salts);
  if (!parser) return parser;
  if (scratch.tally != nullptr) ++scratch.tally->streamed;
  XML_SetUserData(parser.get(), &streamed);
  XML_SetElementHandler(parser.get(), xml_guarded<on_start>, xml_guarded<on_end>);
  XML_SetCharacterDataHandler(parser.get(), xml_guarded<on_characters>);
  return parser;
}

void throw_if_out_of_memory(XML_Parser parser) {
  if (XML_GetUserData(parser) == nullptr || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
    throw std::bad_alloc();
  }
}

bool parse_bytes(XML_Parser parser, const char* bytes, std::size_t size) {
  const bool parsed = XML_Parse(parser, bytes, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
  throw_if_out_of_memory(parser);
  return parsed;
}

// A part inflated whole into the scratch's bytes, `used` bytes, read in one pass where it is
// plain, and through expat otherwise. The pass reads a copy, which it changes: a part found not
// plain (see xml_plain_part.h) has told nothing, and expat reads the bytes as they were
// inflated. A copy costs far less than the pass.
bool read_inflated_part(const XmlEvents& events, std::size_t used, OfficeScratch& scratch) {
  char* bytes = scratch.inflated.bytes.get();
  bytes[used] = '\0';
  char* copy = scratch.plain_copy.reserve(used + 1);
  std::memcpy(copy, bytes, used + 1);
  const XmlPlainRead plain = read_plain_xml(copy, used, events, scratch.tape);
  if (plain != XmlPlainRead::not_plain) {
    if (scratch.tally != nullptr) ++scratch.tally->read_whole;
    return plain == XmlPlainRead::done;
  }
  Streamed streamed{&events, &scratch.last_namespace};
  XmlParserPtr parser = events_parser(streamed, scratch);
  return parser && parse_bytes(parser.get(), bytes, used);
}

}  // namespace

char* XmlPartBytes::reserve(std::size_t size) {
  if (size > capacity) {
    bytes.reset();  // the old room goes before the new is taken
    capacity = std::max(size, std::min(capacity * 2, max_bytes));
    bytes.reset(new char[capacity]);
  }
  return bytes.get();
}

bool read_xml_part(const ZipPackage& package, std::string_view part, const XmlEvents& events,
                   OfficeScratch& scratch) {
  // Read whole where the part is small and exactly as its headers describe it; anything else
  // (a part larger, damaged, or of another size than its headers say) is streamed through
  // expat from its first byte, and expat's verdict is the only one.
  const std::size_t cap = std::min(scratch.whole_part_cap, xml_whole_part_cap_bytes);
  const auto size_hint = zip_part_size(package, part);
  if (cap != 0 && size_hint && *size_hint <= cap) {
    const auto size = static_cast<std::size_t>(*size_hint);
    char* bytes = scratch.inflated.reserve(size + 1);
    if (const auto whole = inflate_zip_part_whole(package, part, bytes, size, scratch.zip)) {
      return read_inflated_part(events, *whole, scratch);
    }
  }
  Streamed streamed{&events, &scratch.last_namespace};
  XmlParserPtr parser = events_parser(streamed, scratch);
  return parser && parse_zip_part(package, part, parser.get());
}

}  // namespace chazhao
