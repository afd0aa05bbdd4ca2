// The EWMH modal state, asked of the window manager by a client message, and the Motif
// hints for the title bar's buttons.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <string>
#include <string_view>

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

namespace {

// The name the running window manager gives itself (EWMH: the window named by the root's
// _NET_SUPPORTING_WM_CHECK carries _NET_WM_NAME), or "" without one.
std::string window_manager_name(Display* display) {
  const auto window_property = [display](::Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 256, False, type,
                           &actual, &format, &items, &remaining, &data) == Success &&
        data != nullptr) {
      if (actual == type && format == 8) value.assign(reinterpret_cast<char*>(data), items);
      if (actual == type && format == 32 && items == 1) {
        value = std::to_string(*reinterpret_cast<unsigned long*>(data));
      }
      XFree(data);
    }
    return value;
  };
  const std::string check =
      window_property(DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return "";
  return window_property(static_cast<::Window>(std::stoul(check)), "_NET_WM_NAME",
                         XInternAtom(display, "UTF8_STRING", False));
}

}  // namespace

const char* dialog_window_type(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return "dialog";
  return window_manager_name(Tk_Display(main)) == "Openbox" ? "toolbar" : "dialog";
}

}  // namespace chazhao
