#pragma once

#include <cstddef>

#include "platform/office/xml_events.h"

namespace chazhao {

enum class XmlTreeRead {
  done,       // read to its end
  failed,     // a handler failed
  not_plain,  // the tree parser refused the part or saw what it cannot judge as expat would;
              // nothing was told
};

// Parses a plain part (see is_plain_xml) into a tree, in place, checks all of it, and only
// then tells its events in document order. The bytes are changed. On not_plain nothing has
// been told. A part whose tree could cost more than the cap is not_plain without a parse.
XmlTreeRead read_xml_tree(char* bytes, std::size_t size, const XmlEvents& events);

inline constexpr std::size_t xml_tree_cap_bytes = 8u << 20;

}  // namespace chazhao
