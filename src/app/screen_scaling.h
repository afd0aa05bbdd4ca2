#pragma once

#include <tcl.h>

namespace chazhao {

// Sets Tk's scaling (pixels per point) from the pixels per inch of the monitor that the main
// window opens on, where Tk would take another figure. Call once Tk is up and before any
// font or widget is made: fonts are sized from the scaling when they are made.
void follow_monitor_scaling(Tcl_Interp* interp);

}  // namespace chazhao
