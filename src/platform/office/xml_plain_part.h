#pragma once

#include <cstddef>
#include <memory>

#include "platform/office/xml_events.h"

namespace chazhao {

enum class XmlPlainRead {
  done,       // read to its end
  failed,     // a handler failed
  not_plain,  // the part holds what only expat can judge; nothing was told
};

// What the read notes of a part before it tells it, kept by the reader's caller from part to
// part (see OfficeScratch): its room is made once and filled part by part. Made when first
// needed.
struct XmlTape;
struct XmlTapeFree {
  void operator()(XmlTape* tape) const;
};
using XmlTapePtr = std::unique_ptr<XmlTape, XmlTapeFree>;

// The bytes of room a tape holds.
std::size_t xml_tape_bytes(const XmlTape& tape);

// Reads a part inflated whole in one pass over its bytes, where it keeps to the plain XML that
// office programs write and where expat would judge it the same: UTF-8 that XML allows, no
// control character (a carriage return included, which expat would turn into a line feed),
// element and attribute names of ASCII with at most one colon inside, namespace declarations
// expat takes without a word, no attribute twice (also by URI), only the five predefined
// entities and character references to characters XML allows, comments that expat accepts
// and nothing else of markup (no CDATA section, processing instruction or DOCTYPE), at most an
// XML declaration of version 1.0 in UTF-8 at the start, and nothing but white space around
// the root element. The events are noted as it goes and told, in document order, only once the
// whole part was found plain; on not_plain nothing has been told, and expat reads the part.
// The bytes are changed (references replaced, names and values ended by NULs) and must be
// followed by a NUL (not counted). A part whose notes could cost more than the cap is
// not_plain without a read.
XmlPlainRead read_plain_xml(char* bytes, std::size_t size, const XmlEvents& events,
                            XmlTapePtr& tape);

// The cap on the room a part's notes could take, reckoned from its markup before it is read
// (only the room that fills is ever written).
inline constexpr std::size_t xml_tape_cap_bytes = 16u << 20;

}  // namespace chazhao
