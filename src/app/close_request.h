#pragma once

#include <tcl.h>

namespace chazhao {

// Whether the user asked to close the main window (its close button, the window manager's
// menu or key) while the program did not read its input; the request is taken out, and
// every other input stays where it waits, in its order. One implementation per platform.
bool take_close_request(Tcl_Interp* interp);

}  // namespace chazhao
