#pragma once

#include <cstddef>
#include <string_view>

namespace chazhao {

// Whether a part's bytes keep to the plain XML that office programs write, where the tree
// parser and expat agree: UTF-8 that expat accepts, no control character (a carriage return
// included, which expat would turn into a line feed), only the five predefined entities and
// character references to characters XML allows (also in comments), no "]]>" (so no CDATA
// section), at most an XML declaration of version 1.0 in UTF-8 at the start, and nothing but
// white space around the root element, which has an end tag. The tree parser checks none of
// this; a part that is not plain is streamed through expat instead. What markup holds
// otherwise is left to the tree (see xml_tree.h).
// The bytes must be followed by a NUL (not counted).
bool is_plain_xml(std::string_view bytes);

// Replaces the references of a text or attribute value of a plain part by the characters they
// stand for, in place (the text only gets shorter), as expat would report it; in an attribute
// value a literal tab or line feed also becomes a space. The text ends at a NUL; returns its
// new length.
std::size_t decode_xml_text_in_place(char* text, bool attribute);

}  // namespace chazhao
