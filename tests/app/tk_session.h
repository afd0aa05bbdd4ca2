#pragma once

#include <tcl.h>

#include <string>
#include <string_view>

namespace chazhao::testing {

// One Tk interpreter for the whole test program, with the program's themes defined and the
// main window shown (the tests need a display: run them under xvfb-run).
Tcl_Interp* tk_session();

// Evaluates a script of the test's own; fails the test when Tcl reports an error.
std::string eval(Tcl_Interp* interp, const char* script);

}  // namespace chazhao::testing
