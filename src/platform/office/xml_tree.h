#pragma once

#include <cstddef>
#include <memory>

#include "platform/office/xml_events.h"

namespace chazhao {

enum class XmlTreeRead {
  done,       // read to its end
  failed,     // a handler failed
  not_plain,  // the tree parser refused the part or saw what it cannot judge as expat would;
              // nothing was told
};

// What the walk notes of a part before it tells it, kept by the reader's caller from part to
// part (see OfficeScratch): its room is made once and filled part by part. Made when first
// needed.
struct XmlTape;
struct XmlTapeFree {
  void operator()(XmlTape* tape) const;
};
using XmlTapePtr = std::unique_ptr<XmlTape, XmlTapeFree>;

// The bytes of room a tape holds.
std::size_t xml_tape_bytes(const XmlTape& tape);

// Parses a plain part (see is_plain_xml) into a tree, in place, checks all of it while it
// notes its events on the tape, and only then tells them in document order. The bytes are
// changed. On not_plain nothing has been told. A part whose tree could cost more than the cap
// is not_plain without a parse.
XmlTreeRead read_xml_tree(char* bytes, std::size_t size, const XmlEvents& events, XmlTapePtr& tape);

// The cap on what a tree and its noted events could cost, reckoned from the part's markup
// before it is parsed (in real parts they cost a fifth of that or less).
inline constexpr std::size_t xml_tree_cap_bytes = 16u << 20;

}  // namespace chazhao
