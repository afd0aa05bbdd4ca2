#pragma once

#include <cstddef>
#include <string_view>

#include "platform/office/xml_rules.h"
#include "platform/office/zip_package.h"

namespace chazhao {

struct XmlName {
  std::string_view uri;  // empty for a name without namespace
  std::string_view local;
  XmlVocabulary vocabulary = XmlVocabulary::other;  // the vocabulary of `uri`
};
// A name as expat gives it, "<URI> <local name>" or a bare local name.
XmlName split_xml_name(const char* name);

// The value of the attribute with this URI and local name, or nullptr.
const char* xml_attribute(const char** attributes, std::string_view uri, std::string_view local);

// What a reader of a part is told, in document order. Attributes come as expat gives them
// (name, value, ..., nullptr). Character data may come in several pieces. A handler that
// returns false ends the read as a failed one; one that throws std::bad_alloc has it thrown
// again by read_xml_part, and any other exception is a failed read.
struct XmlEvents {
  void* state = nullptr;
  bool (*start)(void* state, const XmlName& name, const char** attributes) = nullptr;
  bool (*end)(void* state) = nullptr;
  bool (*text)(void* state, std::string_view text) = nullptr;
};

// Events for a reader whose state has the free functions xml_start, xml_end and xml_text
// (found by argument-dependent lookup).
template <typename State>
XmlEvents xml_events_of(State& state) {
  XmlEvents events;
  events.state = &state;
  events.start = [](void* s, const XmlName& name, const char** attributes) {
    return xml_start(*static_cast<State*>(s), name, attributes);
  };
  events.end = [](void* s) { return xml_end(*static_cast<State*>(s)); };
  events.text = [](void* s, std::string_view text) {
    return xml_text(*static_cast<State*>(s), text);
  };
  return events;
}

// Reads one part by the rules of xml_rules.h and tells its events. False when the part cannot
// be read, is not well-formed XML, breaks a rule, or a handler failed. Throws std::bad_alloc
// when memory ran out.
bool read_xml_part(const ZipPackage& package, std::string_view part, const XmlEvents& events);

// Gives back the parser and buffers that reads keep on the calling thread from part to part.
// Every thread that reads office files, but the window's, calls it before it ends.
void release_office_buffers();

// How the parts read on this thread were fed to the parser; tests look at it to be sure a
// way was taken.
struct XmlPartCounts {
  std::size_t whole = 0;
  std::size_t streamed = 0;
};
XmlPartCounts& xml_part_counts();

// Tests set this to 0 on their thread to have every part fed in chunks.
std::size_t& xml_whole_part_cap_on_this_thread();

}  // namespace chazhao
