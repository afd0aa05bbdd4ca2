// Input the X server had sent before a dialog was made: pointer and keyboard events still in
// Xlib's queue, taken out in order and put back at its head, in the same order, afterwards.
#include <X11/Xlib.h>
#include <tk.h>

#include <vector>

#include "app/dialog_modality.h"

namespace chazhao {
namespace {

struct HeldInput {
  Display* display;
  std::vector<XEvent> events;
};

Bool is_pointer_or_key(Display* /*display*/, XEvent* event, XPointer /*arg*/) {
  switch (event->type) {
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      return True;
    default:
      return False;
  }
}

}  // namespace

void* hold_delivered_input(Tcl_Interp* interp) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return nullptr;
  auto* held = new HeldInput{Tk_Display(main), {}};
  // Every event the server made up to now is in the queue once the round trip is back.
  XSync(held->display, False);
  XEvent event;
  while (XCheckIfEvent(held->display, &event, is_pointer_or_key, nullptr)) {
    held->events.push_back(event);
  }
  return held;
}

void give_back_held_input(Tcl_Interp* interp, void* handle) {
  auto* held = static_cast<HeldInput*>(handle);
  if (held == nullptr) return;
  // The display goes with the main window; without it nothing waits for the input.
  if (Tk_MainWindow(interp) != nullptr) {
    for (auto it = held->events.rbegin(); it != held->events.rend(); ++it) {
      XPutBackEvent(held->display, &*it);
    }
  }
  delete held;
}

}  // namespace chazhao
