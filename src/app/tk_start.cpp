#include "app/tk_start.h"

#include <tk.h>

namespace chazhao {

bool start_tk(Tcl_Interp* interp) {
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) return false;
  Tcl_DeleteCommand(interp, "send");
  return true;
}

}  // namespace chazhao
