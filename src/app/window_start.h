#pragma once

#include <tcl.h>

#include <memory>
#include <string_view>

#include "app/main_window.h"

namespace chazhao {

// The start of the window, the same for the program, its window tests and its benchmark:
// Tcl and Tk started in `interp` as start_tk starts them (without `send`), the themes
// defined, `theme` applied as at start-up (apply_start_up_theme), and the main window built.
// nullptr when Tk did not start or refused the window; tcl_error_text(interp) says why.
std::unique_ptr<Window> start_window(Tcl_Interp* interp, std::string_view theme);

}  // namespace chazhao
