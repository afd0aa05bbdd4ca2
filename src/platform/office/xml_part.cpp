#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "platform/office/xml_events.h"
#include "platform/office/xml_plain_bytes.h"
#include "platform/office/xml_tree.h"

namespace chazhao {
namespace {

const XmlEvents& events_of(XML_Parser parser) {
  return *static_cast<const XmlEvents*>(XML_GetUserData(parser));
}

// An element's name as expat gives it, "<URI> <local name>". Nearly every element of a part is
// in the namespace of the one before: its URI is recognised where it stands, without measuring
// the whole name or comparing it with the office vocabularies again. A URI holds no space, so
// a name that begins with it and a space is in that namespace.
XmlName streamed_name(const char* name) {
  thread_local std::array<char, 128> last_uri;  // plain storage: no destructor on any thread
  thread_local std::size_t last_length = 0;     // 0: none kept
  thread_local XmlVocabulary last_vocabulary = XmlVocabulary::other;
  if (last_length != 0 && std::strncmp(name, last_uri.data(), last_length) == 0 &&
      name[last_length] == xml_namespace_separator) {
    return {std::string_view(name, last_length), std::string_view(name + last_length + 1),
            last_vocabulary};
  }
  const XmlName split = split_xml_name(name);
  if (!split.uri.empty() && split.uri.size() < last_uri.size()) {
    std::memcpy(last_uri.data(), split.uri.data(), split.uri.size());
    last_uri[split.uri.size()] = '\0';
    last_length = split.uri.size();
    last_vocabulary = split.vocabulary;
  }
  return split;
}

void on_start(void* user, const XML_Char* name, const XML_Char** attributes) {
  const auto parser = static_cast<XML_Parser>(user);
  const XmlEvents& events = events_of(parser);
  if (!events.start(events.state, streamed_name(name), attributes)) stop_xml_parser(parser);
}

void on_end(void* user, const XML_Char*) {
  const auto parser = static_cast<XML_Parser>(user);
  const XmlEvents& events = events_of(parser);
  if (!events.end(events.state)) stop_xml_parser(parser);
}

void on_characters(void* user, const XML_Char* data, int length) {
  const auto parser = static_cast<XML_Parser>(user);
  const XmlEvents& events = events_of(parser);
  if (!events.text(events.state, std::string_view(data, static_cast<std::size_t>(length)))) {
    stop_xml_parser(parser);
  }
}

XmlParserPtr events_parser(const XmlEvents& events) {
  XmlParserPtr parser = make_xml_parser();
  if (!parser) return parser;
  ++xml_part_counts().streamed;
  XML_SetUserData(parser.get(), const_cast<XmlEvents*>(&events));
  XML_SetElementHandler(parser.get(), xml_guarded<on_start>, xml_guarded<on_end>);
  XML_SetCharacterDataHandler(parser.get(), xml_guarded<on_characters>);
  return parser;
}

void throw_if_out_of_memory(XML_Parser parser) {
  if (XML_GetUserData(parser) == nullptr || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
    throw std::bad_alloc();
  }
}

bool parse_bytes(XML_Parser parser, const char* bytes, std::size_t size, bool last) {
  const bool parsed = XML_Parse(parser, bytes, static_cast<int>(size),
                                last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
  throw_if_out_of_memory(parser);
  return parsed;
}

// The bytes of a part on this thread, kept from part to part: taken anew for every part, their
// pages would be faulted in again each time, which costs about as much as inflating them.
struct PartBytes {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;

  char* reserve(std::size_t size) {
    if (size > capacity) {
      const std::size_t grown = std::max(size, std::min(capacity * 2, max_bytes));
      std::unique_ptr<char[]> more(new char[grown]);
      if (capacity != 0) std::memcpy(more.get(), bytes.get(), capacity);
      bytes = std::move(more);
      capacity = grown;
    }
    return bytes.get();
  }

  // A part at the cap, a chunk being read past it, and the NUL that ends it.
  static constexpr std::size_t max_bytes = xml_tree_part_cap_bytes + zip_chunk_bytes + 1;
};

// Plain pointers, given back by release_office_buffers: the Windows build's C++ library runs
// the destructors of thread_local objects after it has freed their storage.
thread_local PartBytes* inflated_of_thread = nullptr;
thread_local PartBytes* tree_bytes_of_thread = nullptr;

PartBytes& inflated() {
  if (inflated_of_thread == nullptr) inflated_of_thread = new PartBytes;
  return *inflated_of_thread;
}

// The copy that the tree is parsed in, in place.
PartBytes& tree_bytes() {
  if (tree_bytes_of_thread == nullptr) tree_bytes_of_thread = new PartBytes;
  return *tree_bytes_of_thread;
}

// A part inflated whole into `inflated`, `used` bytes, read as a tree where it is plain, and
// through expat otherwise. The tree is parsed in a copy, which the parse changes: a tree that
// is refused (see xml_tree.h) has told nothing, and expat reads the bytes as they were
// inflated. A copy costs far less than the parse.
bool read_inflated_part(const XmlEvents& events, std::size_t used) {
  char* bytes = inflated().bytes.get();
  bytes[used] = '\0';
  if (is_plain_xml(std::string_view(bytes, used))) {
    char* copy = tree_bytes().reserve(used + 1);
    std::memcpy(copy, bytes, used + 1);
    const XmlTreeRead tree = read_xml_tree(copy, used, events);
    if (tree != XmlTreeRead::not_plain) {
      ++xml_part_counts().from_tree;
      return tree == XmlTreeRead::done;
    }
  }
  XmlParserPtr parser = events_parser(events);
  return parser && parse_bytes(parser.get(), bytes, used, true);
}

}  // namespace

void release_office_buffers() {
  delete inflated_of_thread;
  inflated_of_thread = nullptr;
  delete tree_bytes_of_thread;
  tree_bytes_of_thread = nullptr;
  release_xml_tree_buffers();
  release_zip_buffers();
}

XmlPartCounts& xml_part_counts() {
  thread_local XmlPartCounts counts;
  return counts;
}

std::size_t& xml_tree_part_cap_on_this_thread() {
  thread_local std::size_t cap = xml_tree_part_cap_bytes;
  return cap;
}

bool read_xml_part(const ZipPackage& package, std::string_view part, const XmlEvents& events) {
  const std::size_t cap = std::min(xml_tree_part_cap_on_this_thread(), xml_tree_part_cap_bytes);
  const auto size_hint = zip_part_size(package, part);
  if (cap == 0 || !size_hint || *size_hint > cap) {
    XmlParserPtr parser = events_parser(events);
    if (!parser) return false;
    return parse_zip_part(package, part, parser.get());
  }

  // Inflated whole in one call where the part is as its headers say; otherwise in chunks,
  // unless it grows past the cap (its header may say less than it holds): then what came so
  // far and the rest are streamed.
  inflated().reserve(static_cast<std::size_t>(*size_hint) + zip_chunk_bytes + 1);
  std::size_t used = 0;
  XmlParserPtr parser{nullptr, XML_ParserFree};
  if (const auto whole = inflate_zip_part_whole(package, part, inflated().bytes.get(),
                                                static_cast<std::size_t>(*size_hint))) {
    used = *whole;
    return read_inflated_part(events, used);
  }
  const bool read = stream_zip_part(
      package, part,
      [&](std::size_t wanted) -> char* {
        if (!parser) return inflated().reserve(used + wanted + 1) + used;
        return static_cast<char*>(XML_GetBuffer(parser.get(), static_cast<int>(wanted)));
      },
      [&](std::size_t length, bool last) {
        if (parser) {
          const bool parsed = XML_ParseBuffer(parser.get(), static_cast<int>(length),
                                              last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
          throw_if_out_of_memory(parser.get());
          return parsed;
        }
        used += length;
        if (used <= cap) return true;
        parser = events_parser(events);
        return parser && parse_bytes(parser.get(), inflated().bytes.get(), used, last);
      });
  if (parser) {
    throw_if_out_of_memory(parser.get());
    return read;
  }
  if (!read) {
    // The part failed part way (damage, a limit, a stop): a stream would have told the
    // events of what came before, and so does this.
    parser = events_parser(events);
    if (parser) parse_bytes(parser.get(), inflated().bytes.get(), used, false);
    return false;
  }
  return read_inflated_part(events, used);
}

}  // namespace chazhao
