#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// Tells the window manager that the mapped toplevel `dialog` is modal for the window it is
// transient for: a click on that window then hands the focus to the dialog, so that it
// still answers Return. Also asks for a title bar without minimise and maximise buttons.
// Where there are no such hints (Windows, where an owned window behaves so already, or no
// window manager), nothing happens.
void mark_dialog_modal(Tcl_Interp* interp, std::string_view dialog);

// The window type a message dialog asks the window manager for, as `wm attributes -type`
// takes it, before the dialog is mapped. "dialog", except under a window manager that
// offers minimising for every dialog and leaves it out only for a toolbar's window
// (openbox, which also ignores what the Motif hints say of the title bar's buttons): there
// a toolbar's window, which it decorates, stacks and focuses as a dialog of its main window
// and offers to move and close only.
const char* dialog_window_type(Tcl_Interp* interp);

}  // namespace chazhao
