#pragma once

#include <cstddef>
#include <string>

namespace chazhao {

// The escapes that workbooks write for characters XML cannot carry, in the text of shared and
// inline strings: _xHHHH_ (four hexadecimal digits) is the UTF-16 code unit HHHH, a character
// beyond U+FFFF two of them in a row. So _x000D_ is a carriage return, and a text that holds
// "_x" followed by such digits writes its '_' as _x005F_. An escape of half a surrogate pair
// alone stands as it was written.
// Replaces them in `text` from `from` on, in place: the text only gets shorter.
void decode_text_escapes(std::string& text, std::size_t from);

}  // namespace chazhao
