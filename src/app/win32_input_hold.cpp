#include "app/dialog_modality.h"

namespace chazhao {

// Tk takes the window messages into its own queue as it reads them; what it has not read
// yet is dropped with the rest while the dialog is up.
void* hold_delivered_input(Tcl_Interp* /*interp*/) {
  return nullptr;
}

void give_back_held_input(Tcl_Interp* /*interp*/, void* /*held*/) {}

}  // namespace chazhao
