// The window manager asks a client to close a window with a WM_DELETE_WINDOW client message
// to it (ICCCM); Xlib holds what Tk has not read yet.
#include <X11/Xlib.h>
#include <tk.h>

#include "app/close_request.h"

namespace chazhao {
namespace {

struct CloseRequest {
  ::Window window;  // the main window as the window manager knows it: Tk's wrapper
  Atom protocols;
  Atom delete_window;
};

Bool is_close_request(Display* /*display*/, XEvent* event, XPointer arg) {
  const auto& request = *reinterpret_cast<const CloseRequest*>(arg);
  return event->type == ClientMessage && event->xclient.window == request.window &&
         event->xclient.message_type == request.protocols && event->xclient.format == 32 &&
         static_cast<Atom>(event->xclient.data.l[0]) == request.delete_window;
}

::Window wrapper_of(Tk_Window toplevel) {
  ::Window root = None;
  ::Window parent = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (Tk_WindowId(toplevel) == None || XQueryTree(Tk_Display(toplevel), Tk_WindowId(toplevel),
                                                  &root, &parent, &children, &count) == 0) {
    return None;
  }
  if (children != nullptr) XFree(children);
  return parent;
}

}  // namespace

bool take_close_request(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return false;
  const CloseRequest request{wrapper_of(main), Tk_InternAtom(main, "WM_PROTOCOLS"),
                             Tk_InternAtom(main, "WM_DELETE_WINDOW")};
  if (request.window == None) return false;
  XEvent event;
  // Reads what the display has sent without waiting, and looks through all of it.
  return XCheckIfEvent(Tk_Display(main), &event, is_close_request,
                       reinterpret_cast<XPointer>(const_cast<CloseRequest*>(&request))) == True;
}

}  // namespace chazhao
