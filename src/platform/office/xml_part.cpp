#include <expat.h>

#include <array>
#include <cstring>
#include <new>
#include <random>

#include "platform/office/xml_events.h"

namespace chazhao {
namespace {

// The parser of one thread, reset for each part: its buffer, hash tables and pools stay
// allocated from part to part, where a fresh parser took them anew every time.
struct ThreadParser {
  XML_Parser parser = nullptr;
  bool busy = false;  // a handler reads another part: that one gets a parser of its own
  // A fresh salt for each part's hash tables, so that names chosen to collide cannot make a
  // parse quadratic. Left to itself, expat asks the system for random bytes for every part.
  std::mt19937_64 salts{std::random_device{}()};
  // Nearly every element of a part is in the namespace of the one before: its URI is
  // recognised where it stands, without measuring the whole name or comparing it with the
  // office vocabularies again.
  std::array<char, 128> last_uri{};
  std::size_t last_length = 0;  // 0: none kept
  XmlVocabulary last_vocabulary = XmlVocabulary::other;

  ~ThreadParser() {
    if (parser != nullptr) XML_ParserFree(parser);
  }
};

// A plain pointer, given back by release_office_buffers: the Windows build's C++ library runs
// the destructors of thread_local objects after it has freed their storage.
thread_local ThreadParser* parser_of_thread = nullptr;

struct Reading {
  ThreadParser* owner;
  const XmlEvents* events;
};

Reading& reading_of(void* user) {
  return *static_cast<Reading*>(XML_GetUserData(static_cast<XML_Parser>(user)));
}

XmlName name_of(ThreadParser& owner, const char* name) {
  const std::size_t kept = owner.last_length;
  if (kept != 0 && std::strncmp(name, owner.last_uri.data(), kept) == 0 &&
      name[kept] == xml_namespace_separator) {
    return {std::string_view(name, kept), std::string_view(name + kept + 1), owner.last_vocabulary};
  }
  const XmlName split = split_xml_name(name);
  if (!split.uri.empty() && split.uri.size() < owner.last_uri.size()) {
    std::memcpy(owner.last_uri.data(), split.uri.data(), split.uri.size());
    owner.last_uri[split.uri.size()] = '\0';
    owner.last_length = split.uri.size();
    owner.last_vocabulary = split.vocabulary;
  }
  return split;
}

// Handlers run inside expat, which is C: no exception may cross it. One that runs out of
// memory stops the parser and marks it by clearing its user data (no handler runs after
// that); read_xml_part then throws the failure again on our side. Any other exception is a
// failed read.
template <auto handler>
struct Guard;

template <typename... Args, bool (*handler)(Reading&, Args...)>
struct Guard<handler> {
  static void call(void* user, Args... args) noexcept {
    const auto parser = static_cast<XML_Parser>(user);
    if (XML_GetUserData(parser) == nullptr) return;
    try {
      if (!handler(reading_of(user), args...)) XML_StopParser(parser, XML_FALSE);
    } catch (const std::bad_alloc&) {
      XML_SetUserData(parser, nullptr);
      XML_StopParser(parser, XML_FALSE);
    } catch (...) {
      XML_StopParser(parser, XML_FALSE);
    }
  }
};

bool on_start(Reading& reading, const XML_Char* name, const XML_Char** attributes) {
  const XmlEvents& events = *reading.events;
  return events.start(events.state, name_of(*reading.owner, name), attributes);
}

bool on_end(Reading& reading, const XML_Char*) {
  return reading.events->end(reading.events->state);
}

bool on_text(Reading& reading, const XML_Char* data, int length) {
  return reading.events->text(reading.events->state,
                              std::string_view(data, static_cast<std::size_t>(length)));
}

// A DOCTYPE ends the parse as a failed one: with it go entity declarations and their
// expansion, which no office part uses.
bool on_doctype(Reading&, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  return false;
}

// The parser ready for a part, every setting made anew: a reset clears them all but the
// namespace separator.
bool prepare(ThreadParser& owner, Reading& reading) {
  XML_Parser parser = owner.parser;
  if (parser == nullptr) {
    parser = owner.parser = XML_ParserCreateNS(nullptr, xml_namespace_separator);
    if (parser == nullptr) return false;
  } else if (XML_ParserReset(parser, nullptr) == XML_FALSE) {
    return false;
  }
  unsigned long salt = 0;
  while (salt == 0) salt = static_cast<unsigned long>(owner.salts());  // 0: expat's own
  XML_SetHashSalt(parser, salt);
  XML_UseParserAsHandlerArg(parser);
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetStartDoctypeDeclHandler(parser, Guard<on_doctype>::call);
  XML_SetElementHandler(parser, Guard<on_start>::call, Guard<on_end>::call);
  XML_SetCharacterDataHandler(parser, Guard<on_text>::call);
  XML_SetUserData(parser, &reading);
  return true;
}

void throw_if_out_of_memory(XML_Parser parser) {
  if (XML_GetUserData(parser) == nullptr || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
    throw std::bad_alloc();
  }
}

bool feed(XML_Parser parser, std::size_t length, bool last) {
  const bool parsed = XML_ParseBuffer(parser, static_cast<int>(length),
                                      last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
  throw_if_out_of_memory(parser);
  return parsed;
}

// The part inflated whole into the parser's buffer and parsed in one call; nullopt, with
// nothing told and nothing counted, when it is not as its headers say.
std::optional<bool> read_whole(const ZipPackage& package, std::string_view part, XML_Parser parser,
                               std::size_t size) {
  char* buffer = static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(size)));
  if (buffer == nullptr) throw std::bad_alloc();
  const auto inflated = inflate_zip_part_whole(package, part, buffer, size);
  if (!inflated) return std::nullopt;
  ++xml_part_counts().whole;
  return feed(parser, *inflated, true);
}

bool read_in_chunks(const ZipPackage& package, std::string_view part, XML_Parser parser) {
  ++xml_part_counts().streamed;
  // Each chunk is inflated straight into the parser's buffer: no copy in between.
  const bool read = stream_zip_part(
      package, part,
      [&](std::size_t wanted) {
        return static_cast<char*>(XML_GetBuffer(parser, static_cast<int>(wanted)));
      },
      [&](std::size_t length, bool last) { return feed(parser, length, last); });
  throw_if_out_of_memory(parser);
  return read;
}

bool read_with(ThreadParser& owner, const ZipPackage& package, std::string_view part,
               const XmlEvents& events) {
  Reading reading{&owner, &events};
  if (!prepare(owner, reading)) return false;
  const std::size_t cap = std::min(xml_whole_part_cap_on_this_thread(), xml_whole_part_cap_bytes);
  const auto size = zip_part_size(package, part);
  if (size && *size != 0 && *size <= cap) {
    if (const auto read =
            read_whole(package, part, owner.parser, static_cast<std::size_t>(*size))) {
      return *read;
    }
  }
  return read_in_chunks(package, part, owner.parser);
}

}  // namespace

XmlName split_xml_name(const char* name) {
  const std::string_view whole(name);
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

bool read_xml_part(const ZipPackage& package, std::string_view part, const XmlEvents& events) {
  if (parser_of_thread == nullptr) parser_of_thread = new ThreadParser;
  ThreadParser& owner = *parser_of_thread;
  if (owner.busy) {
    ThreadParser own;
    return read_with(own, package, part, events);
  }
  owner.busy = true;
  struct Done {
    ThreadParser& owner;
    ~Done() { owner.busy = false; }
  } done{owner};
  return read_with(owner, package, part, events);
}

void release_office_buffers() {
  delete parser_of_thread;
  parser_of_thread = nullptr;
  release_zip_buffers();
}

XmlPartCounts& xml_part_counts() {
  thread_local XmlPartCounts counts;
  return counts;
}

std::size_t& xml_whole_part_cap_on_this_thread() {
  thread_local std::size_t cap = xml_whole_part_cap_bytes;
  return cap;
}

}  // namespace chazhao
