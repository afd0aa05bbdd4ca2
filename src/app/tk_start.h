#pragma once

#include <tcl.h>

namespace chazhao {

// Starts Tcl and Tk in `interp` and removes what would let other programs in: the `send`
// command, which runs scripts sent by any client of the display. False (with Tcl's message
// as the interpreter's result) when Tk cannot start, for instance without a display.
bool start_tk(Tcl_Interp* interp);

}  // namespace chazhao
