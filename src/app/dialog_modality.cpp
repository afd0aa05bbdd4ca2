#include "app/dialog_modality.h"

#include <tk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tcl_call.h"

namespace chazhao {
namespace {

// A dialog that is up, with the input held while it is.
struct OpenDialog {
  Tk_Window window;
  std::vector<XEvent> held;
  // The window that held keys were typed into, by its path name; empty when none were.
  std::string typed_into;
};

// The dialogs that are up, oldest first; input goes to the last.
std::vector<OpenDialog>& open_dialogs() {
  static std::vector<OpenDialog> dialogs;
  return dialogs;
}

bool is_input(const XEvent& event) {
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
    case MotionNotify:
    case MouseWheelEvent:
      return true;
    default:
      return false;
  }
}

// The event as the display sent it. Tk keeps more behind a key event in its queue (the text
// it made of the key, freed once the event has been handled): only the part that the
// display's event type defines is kept, and Tk makes the rest again when it meets the event.
XEvent held_copy(const XEvent& event) {
  XEvent copy{};
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
      copy.xbutton = event.xbutton;
      break;
    case MotionNotify:
      copy.xmotion = event.xmotion;
      break;
    default:  // keys, and the wheel, which Tk reports in a key event's shape
      copy.xkey = event.xkey;
      break;
  }
  return copy;
}

void hold(std::vector<XEvent>& held, const XEvent& event) {
  // Only the last place of a pointer that moves without a break matters: a pointer moved
  // about while the dialog waits would otherwise pile up thousands of events.
  if (event.type == MotionNotify && !held.empty() && held.back().type == MotionNotify &&
      held.back().xmotion.window == event.xmotion.window) {
    held.back() = held_copy(event);
    return;
  }
  held.push_back(held_copy(event));
}

Tk_Window toplevel_of(Tk_Window window) {
  while (window != nullptr && !Tk_IsTopLevel(window)) window = Tk_Parent(window);
  return window;
}

// The window that Tk hands key events to: the window with the focus, whichever window of
// the program the display sent them to.
Tk_Window focus_window(Tcl_Interp* interp) {
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tk_Window focus = nullptr;
  Tk_Window main = Tk_MainWindow(interp);
  if (main != nullptr && Tcl_EvalEx(interp, "focus", -1, TCL_EVAL_GLOBAL) == TCL_OK) {
    const char* name = Tcl_GetStringResult(interp);
    if (name[0] != '\0') focus = Tk_NameToWindow(interp, name, main);
  }
  Tcl_RestoreInterpState(interp, saved);
  return focus;
}

// The pointer leaving or entering a window because a grab began or ended (the dialog's, or
// the window manager's), not because it moved.
bool is_grab_crossing(const XEvent& event) {
  return (event.type == EnterNotify || event.type == LeaveNotify) &&
         event.xcrossing.mode != NotifyNormal;
}

// Runs before any binding or grab of Tk sees the event; 1 takes it away from Tk.
int hold_input_beside_the_dialog(ClientData data, XEvent* event) {
  auto& dialogs = open_dialogs();
  if (dialogs.empty()) return 0;
  // The dialog's grab tells the main window's controls that the pointer left them. A button
  // held down as the dialog came would let go of its press there, and the release that the
  // dialog holds would then run nothing: the controls keep the state they had until the
  // held input has run.
  if (is_grab_crossing(*event)) {
    Tk_Window target = Tk_IdToWindow(event->xany.display, event->xany.window);
    return target != nullptr && toplevel_of(target) != dialogs.back().window ? 1 : 0;
  }
  if (!is_input(*event)) return 0;
  const bool key = event->type == KeyPress || event->type == KeyRelease;
  Tk_Window target = key ? focus_window(static_cast<Tcl_Interp*>(data))
                         : Tk_IdToWindow(event->xany.display, event->xany.window);
  // Not one of Tk's windows (a wrapper, the root): Tk has nowhere to deliver it either.
  if (target == nullptr) return key ? 1 : 0;
  if (toplevel_of(target) == dialogs.back().window) return 0;
  hold(dialogs.back().held, *event);
  if (key) dialogs.back().typed_into = Tk_PathName(target);
  return 1;
}

}  // namespace

DialogModality::DialogModality(Tcl_Interp* interp, std::string_view dialog)
    : interp_(interp), dialog_(nullptr) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return;
  Tk_Window toplevel = Tk_NameToWindow(interp, std::string(dialog).c_str(), main);
  if (toplevel == nullptr) return;
  dialog_ = toplevel;
  if (open_dialogs().empty()) Tk_CreateGenericHandler(hold_input_beside_the_dialog, interp);
  open_dialogs().push_back(OpenDialog{toplevel, {}, {}});
}

DialogModality::~DialogModality() {
  if (dialog_ == nullptr) return;
  auto& dialogs = open_dialogs();
  const auto it = std::find_if(dialogs.begin(), dialogs.end(), [this](const OpenDialog& open) {
    return open.window == static_cast<Tk_Window>(dialog_);
  });
  if (it == dialogs.end()) return;
  const std::vector<XEvent> held = std::move(it->held);
  const std::string typed_into = std::move(it->typed_into);
  dialogs.erase(it);
  if (dialogs.empty()) Tk_DeleteGenericHandler(hold_input_beside_the_dialog, interp_);
  // Without the main window nothing waits for the input.
  if (Tk_MainWindow(interp_) == nullptr) return;
  // The dialog had the focus, and with it gone Tk gives keys to no window until the window
  // manager gives the focus back: the held keys would be lost. They go where they were
  // typed, and the focus with them.
  if (!typed_into.empty() && tcl_call(interp_, {"winfo", "exists", typed_into}) == "1") {
    tcl_call(interp_, {"focus", "-force", typed_into});
  }
  // At the head of the queue, in the order it came: before whatever came after it.
  for (auto event = held.rbegin(); event != held.rend(); ++event) {
    XEvent copy = *event;
    Tk_QueueWindowEvent(&copy, TCL_QUEUE_HEAD);
  }
}

}  // namespace chazhao
