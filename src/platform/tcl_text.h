#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// Tcl 8.6 keeps characters above U+FFFF as surrogate pairs in its strings (each half in
// three bytes) and NUL as C0 80. These convert program text to that form and back, so
// that a path written into the window and read back is the same path.
std::string to_tcl_text(std::string_view text);
std::string from_tcl_text(std::string_view tcl_text);

}  // namespace chazhao
