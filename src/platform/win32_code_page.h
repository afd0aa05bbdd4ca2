#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// Text in the system's default (ANSI) code page, as the theme file holds it on Windows, to
// program text and back. A character the code page lacks becomes its best-fit or "?".
std::string text_from_ansi(std::string_view bytes);
std::string ansi_from_text(std::string_view text);

}  // namespace chazhao
