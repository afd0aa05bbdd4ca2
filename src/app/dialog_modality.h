#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// Makes a message dialog modal from the moment its toplevel exists, before it is mapped
// and long before a grab can be set: for as long as this lives, pointer and keyboard input
// for any other window of the program does not run. It is held, in the order it came, and
// handed back when the dialog is gone, ahead of anything that came after it: so every press
// runs exactly once, never beside a dialog, and a press whose release came while the dialog
// was up is whole again afterwards. The dialogs of one command come one after the other.
// Nested ones (a dialog opened while another is up) hold the input for the newest; what the
// newest hands back is held again by the one below it.
class DialogModality {
 public:
  DialogModality(Tcl_Interp* interp, std::string_view dialog);
  ~DialogModality();
  DialogModality(const DialogModality&) = delete;
  DialogModality& operator=(const DialogModality&) = delete;

 private:
  Tcl_Interp* interp_;
  void* dialog_;  // the Tk_Window, or null when it could not be found
};

}  // namespace chazhao
