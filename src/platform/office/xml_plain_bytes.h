#pragma once

#include <cstddef>
#include <string_view>

namespace chazhao {

// Whether a part's bytes keep to the plain XML that office programs write, where our own
// scan and expat agree: UTF-8 that expat accepts, no control character (a carriage return
// included, which expat would turn into a line feed), only the five predefined entities and
// character references to characters XML allows (also in comments), no "]]>" (so no CDATA
// section), at most an XML declaration of version 1.0 in UTF-8 at the start, and nothing but
// white space around the root element, which has an end tag. The scan of plain parts
// (xml_plain_scan.h) relies on all of this; a part that is not plain is streamed through expat
// instead. What markup holds otherwise is left to the scan.
// The bytes must be followed by a NUL (not counted).
bool is_plain_xml(std::string_view bytes);

// Replaces the references of a text or attribute value of a plain part by the characters they
// stand for, in place (the text only gets shorter), as expat would report it; in an attribute
// value a literal tab or line feed also becomes a space. Returns the new length; the bytes
// after it are left as they were.
std::size_t decode_xml_text_in_place(char* text, std::size_t length, bool attribute);

}  // namespace chazhao
