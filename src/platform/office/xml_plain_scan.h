#pragma once

#include <cstddef>

#include "platform/office/xml_events.h"

namespace chazhao {

enum class XmlScan {
  done,       // read to its end
  failed,     // a handler failed
  not_plain,  // the scan met what it cannot judge as expat would: expat is to read the part
};

// Reads a plain part (see is_plain_xml) in one pass, in place, and tells its events in
// document order, as expat would tell them. It accepts only markup whose meaning it knows
// for certain: elements and attributes with ASCII names, bound prefixes, no name twice, quoted
// values without '<', sound comments. Anything else (a CDATA section, a processing
// instruction, a mismatched end tag, nesting deeper than xml_scan_depth_cap …) is not_plain,
// also where expat would refuse it, so that expat's verdict is the one that counts. The bytes
// are changed; on not_plain the handlers may have been told part of the events.
XmlScan scan_plain_xml(char* bytes, std::size_t size, const XmlEvents& events);

// Office parts nest a few dozen elements deep; a part nested deeper is left to expat.
inline constexpr std::size_t xml_scan_depth_cap = 4096;

}  // namespace chazhao
