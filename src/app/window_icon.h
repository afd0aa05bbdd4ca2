#pragma once

#include <tcl.h>

namespace chazhao {

// Gives every window of the program its icon, which the taskbar and the window switcher
// show. On Linux the images are PNG files built into the program; on Windows the
// executable's icon resource serves already and this does nothing. False when Tk refused
// the images.
bool set_window_icon(Tcl_Interp* interp);

}  // namespace chazhao
