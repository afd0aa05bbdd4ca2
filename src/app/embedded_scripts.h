#pragma once

namespace chazhao {

// The program's own Tcl procedures, kept as .tcl files beside the sources and built into the
// program, each ended by a NUL so that it can be evaluated in place.

// themes.tcl: builds a theme from a palette, recolours the classic widgets.
const char* theme_procs_script();

// cursors.tcl: the busy cursor and the pointing hand over link lines.
const char* cursor_procs_script();

}  // namespace chazhao
