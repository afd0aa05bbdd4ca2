// The EWMH modal state, asked of the window manager by a client message, and the Motif
// hints for the title bar's buttons.
#include <X11/Xlib.h>
#include <tk.h>

#include <string>

#include "app/dialog_window_hints.h"

namespace chazhao {

void mark_dialog_modal(Tcl_Interp* interp, std::string_view dialog) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return;
  Tk_Window toplevel = Tk_NameToWindow(interp, std::string(dialog).c_str(), main);
  if (toplevel == nullptr || Tk_WindowId(toplevel) == None) return;
  Display* display = Tk_Display(toplevel);
  // The window manager knows the toplevel by Tk's wrapper around it, its parent.
  ::Window root = None;
  ::Window wrapper = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, Tk_WindowId(toplevel), &root, &wrapper, &children, &count) == 0) {
    return;
  }
  if (children != nullptr) XFree(children);
  if (wrapper == None || wrapper == root) return;

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = wrapper;
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MODAL", False));
  event.xclient.data.l[2] = 0;
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);

  // The Motif hints, which window managers still read for the buttons of the title bar:
  // moving and closing only, a title and a border.
  constexpr long functions_and_decorations = 1 | 2;
  constexpr long move_and_close = 4 | 32;
  constexpr long border_title_and_menu = 2 | 8 | 16;
  const long motif[5] = {functions_and_decorations, move_and_close, border_title_and_menu, 0, 0};
  const Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, wrapper, motif_hints, motif_hints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  XFlush(display);
}

}  // namespace chazhao
