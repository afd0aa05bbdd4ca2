#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// A modal message dialog at screen position (x, y): the text with its line breaks and one
// OK button. Returns once it was dismissed by OK, by Return or by closing it.
void show_message_dialog(Tcl_Interp* interp, std::string_view text, int x, int y);

}  // namespace chazhao
