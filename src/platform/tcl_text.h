#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// Tcl 8.6 keeps characters above U+FFFF as surrogate pairs in its strings (each half in
// three bytes) and NUL as C0 80. These convert program text to that form and back, so
// that a path written into the window and read back is the same path. Tcl takes a high
// surrogate followed by a low one for a pair, so where the program keeps a lone high and a
// lone low surrogate side by side, a word joiner (U+2060) goes between them on the Tcl side,
// one more than stood there, and one fewer comes back: every text comes back as it went.
std::string to_tcl_text(std::string_view text);
std::string from_tcl_text(std::string_view tcl_text);

}  // namespace chazhao
