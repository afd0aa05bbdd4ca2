#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// Tells the window manager that the mapped toplevel `dialog` is modal for the window it is
// transient for: a click on that window then hands the focus to the dialog, so that it
// still answers Return. Also asks for a title bar without minimise and maximise buttons.
// Where there are no such hints (Windows, where an owned window behaves so already, or no
// window manager), nothing happens.
void mark_dialog_modal(Tcl_Interp* interp, std::string_view dialog);

}  // namespace chazhao
