#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// Makes a message dialog modal from the moment its toplevel exists, before it is mapped
// and long before a grab can be set: for as long as this lives, pointer and keyboard input
// for any other window of the program is dropped as it is handled, input that was already
// on its way when the dialog was made included. So no command runs while a dialog waits,
// and the dialogs of one command come one after the other. Nested ones (a dialog opened
// while another is up) hand the input to the newest.
//
// Input that the display had delivered before the dialog was made is no answer to it: it is
// held, and handed back when the dialog is gone, to run at the command's next event point
// or after the command, as it would have without a dialog (X11; Windows keeps no such
// queue of ours, and drops it with the rest).
class DialogModality {
 public:
  DialogModality(Tcl_Interp* interp, std::string_view dialog);
  ~DialogModality();
  DialogModality(const DialogModality&) = delete;
  DialogModality& operator=(const DialogModality&) = delete;

 private:
  Tcl_Interp* interp_;
  void* dialog_;  // the Tk_Window, or null when it could not be found
  void* held_;    // the input held by hold_delivered_input
};

// Platform part: takes the input already delivered to the program out of the way, and
// gives it back. The held input is owned by the returned handle.
void* hold_delivered_input(Tcl_Interp* interp);
void give_back_held_input(Tcl_Interp* interp, void* held);

}  // namespace chazhao
