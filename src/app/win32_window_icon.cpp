#include "app/window_icon.h"

namespace chazhao {

// Tk takes the window's icon from the executable's resources (win/chazhao.rc).
bool set_window_icon(Tcl_Interp* /*interp*/) {
  return true;
}

}  // namespace chazhao
