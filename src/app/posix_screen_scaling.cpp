#include "app/screen_scaling.h"

namespace chazhao {

// X11 gives Tk the screen's own pixels per inch (its size in pixels and millimetres), one
// figure for the whole screen: nothing to add.
void follow_monitor_scaling(Tcl_Interp* /*interp*/) {}

}  // namespace chazhao
