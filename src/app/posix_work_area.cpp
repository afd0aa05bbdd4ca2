// The work area that an EWMH window manager publishes on the root window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

#include <vector>

#include "app/window_placement.h"

namespace chazhao {
namespace {

// Up to `count` CARDINALs of a root window property; empty when it is not there.
std::vector<long> root_cardinals(Display* display, Window root, const char* name, long count) {
  std::vector<long> values;
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return values;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, property, 0, count, False, XA_CARDINAL, &type, &format,
                         &items, &remaining, &data) != Success) {
    return values;
  }
  if (type == XA_CARDINAL && format == 32 && data != nullptr) {
    // Xlib hands 32-bit items over as longs.
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  if (data != nullptr) XFree(data);
  return values;
}

}  // namespace

std::optional<ScreenArea> desktop_work_area(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return std::nullopt;
  Display* display = Tk_Display(main);
  const Window root = RootWindow(display, Tk_ScreenNumber(main));
  long desktop = 0;
  if (const auto current = root_cardinals(display, root, "_NET_CURRENT_DESKTOP", 1);
      current.size() == 1) {
    desktop = current[0];
  }
  // Four numbers per desktop: x, y, width, height.
  const auto areas = root_cardinals(display, root, "_NET_WORKAREA", 4 * (desktop + 1));
  if (desktop < 0 || areas.size() < static_cast<std::size_t>(4 * (desktop + 1))) {
    return std::nullopt;
  }
  const long* area = areas.data() + 4 * desktop;
  if (area[2] <= 0 || area[3] <= 0) return std::nullopt;
  return ScreenArea{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                    static_cast<int>(area[3])};
}

}  // namespace chazhao
