#pragma once

#include <cstddef>

#include "platform/office/xml_events.h"

namespace chazhao {

enum class XmlTreeRead {
  done,       // read to its end
  failed,     // a handler failed
  not_plain,  // the tree parser refused the part or saw what it cannot judge as expat would
};

// Parses a plain part (see is_plain_xml) into a tree, in place, and tells its events in
// document order. The bytes are changed. On not_plain the handlers may have been told part of
// the events. The tree's nodes of all threads together are capped: past the cap the part is
// not_plain, and streamed instead.
XmlTreeRead read_xml_tree(char* bytes, std::size_t size, const XmlEvents& events);

inline constexpr std::size_t xml_tree_nodes_cap_bytes = 32u << 20;

}  // namespace chazhao
