#include "app/tk_start.h"

#include <tk.h>

#include <initializer_list>

#include "app/screen_scaling.h"
#include "app/tcl_call.h"
#include "app/window_icon.h"

namespace chazhao {
namespace {

// When the window is destroyed from outside (a window manager's kill, a tool that destroys
// it), the server drops all its subwindows at once while Tk still unmaps them one by one
// and draws them as it takes the news in; the replies are BadWindow, BadDrawable and
// BadPixmap (a pixmap for drawing that could not be made) errors
// about windows that no longer exist. They mean nothing to us, and Xlib's default answer
// would end the program.
int ignore_error(ClientData /*data*/, XErrorEvent* /*error*/) {
  return 0;
}

}  // namespace

bool start_tk(Tcl_Interp* interp) {
  if (Tcl_Init(interp) != TCL_OK) return false;
  // The window's name and class are the program's, so the desktop matches the window to its
  // menu entry (WM_CLASS "chazhao", "chazhao") rather than to "tk", "Tk". Tk takes the name
  // from argv and would capitalise a class given there; the class is set before the window
  // is first shown.
  if (!tcl_set_var(interp, "argv", "-name chazhao")) return false;
  if (Tk_Init(interp) != TCL_OK) return false;
  Tcl_DeleteCommand(interp, "send");
  follow_monitor_scaling(interp);
  if (Tk_Window main = Tk_MainWindow(interp)) Tk_SetClass(main, "chazhao");
  // Without its icon the window still works; the desktop then draws a generic one.
  set_window_icon(interp);
  if (Tk_Window main = Tk_MainWindow(interp)) {
    // Never deleted: it holds for every request of this display connection.
    for (int error : {BadWindow, BadDrawable, BadPixmap}) {
      Tk_CreateErrorHandler(Tk_Display(main), error, -1, -1, ignore_error, nullptr);
    }
  }
  return true;
}

}  // namespace chazhao
