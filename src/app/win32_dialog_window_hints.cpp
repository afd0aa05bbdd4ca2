#include "app/dialog_window_hints.h"

namespace chazhao {

// A transient toplevel is an owned window on Windows, kept above its owner by the system;
// there is no further hint to give.
void mark_dialog_modal(Tcl_Interp* /*interp*/, std::string_view /*dialog*/) {}

// Windows has no window types; the owned window offers closing only by itself.
const char* dialog_window_type(Tcl_Interp* /*interp*/) {
  return "dialog";
}

}  // namespace chazhao
