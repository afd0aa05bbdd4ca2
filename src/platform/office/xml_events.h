#pragma once

#include <cstddef>
#include <string_view>

#include "platform/office/xml_stream.h"
#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

// What a reader of a large part is told, in document order, whichever parser reads the part.
// Names come with their namespace URI; attributes as expat gives them (name, value, ...,
// nullptr): a name without a prefix as written, a prefixed one as its namespace URI and its
// local name (r:id as "<relationships URI> id", xml:space as
// "http://www.w3.org/XML/1998/namespace space"), never by its prefix; namespace declarations
// are not among them. Character data may come in several pieces. A handler that returns false ends
// the read as a failed one. Nothing reaches a handler before the parser that tells it has taken the
// part: a part read whole has been checked whole first, so no event is ever taken back.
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

// The rules every part is read by, whichever parser reads it:
//   - well-formed XML 1.0 as expat judges it: a part is read whole in one pass of our own only
//     where all of it keeps to the plain XML that pass judges as expat would (read_plain_xml),
//     checked before any event is told; anything else goes to expat;
//   - no DOCTYPE, so no entity is ever declared or expanded; only the five predefined entities
//     and character references;
//   - a part inflates to at most zip_part_cap_bytes, past zip_ratio_floor_bytes to at most
//     zip_ratio_cap times its compressed bytes, and a file's parts to zip_package_cap_bytes,
//     counted on the bytes actually inflated (zip_package.h);
//   - names, of elements (XmlName) and of attributes, are told by namespace URI, never by
//     prefix; both parsers tell the same events, in the same order, for a part the pass reads
//     (fuzz/xml_events_fuzz.cpp).
// Reads one part and tells its events. A part that its headers say inflates to at most the
// whole-part cap, and that inflates to exactly what they say (its CRC included), is read whole
// in one pass where it is plain, which is several times faster than streaming it. Any other
// part (larger, damaged, not as its headers describe it, or holding anything unusual: a
// DOCTYPE, a processing instruction, damaged text) is streamed through expat from its first
// byte, whose verdict is the one that counts.
// False when the part cannot be read, is not well-formed XML, or a handler failed.
// Throws std::bad_alloc when memory ran out. What it keeps from part to part is the scratch's.
bool read_xml_part(const ZipPackage& package, std::string_view part, const XmlEvents& events,
                   OfficeScratch& scratch);

// A part inflated beyond this is streamed. A reader keeps the part and the copy it is read in
// beside its compressed bytes, and the notes of its events, which may not pass their cap (see
// xml_plain_part.h).
inline constexpr std::size_t xml_whole_part_cap_bytes = 4u << 20;

}  // namespace chazhao
