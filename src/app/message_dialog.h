#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// A modal message dialog at screen position (x, y): the text with its line breaks and one
// OK button. Returns once it was dismissed by OK, by Return or by closing it. False when Tk
// refused to build it; a dialog that was built and went away before it showed, or that
// could not take the focus or the grab, counts as shown.
bool show_message_dialog(Tcl_Interp* interp, std::string_view text, int x, int y);

}  // namespace chazhao
