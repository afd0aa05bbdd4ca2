#include "app/dialog_modality.h"

#include <tk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace chazhao {
namespace {

// The dialogs that are up, oldest first; input goes to the last.
std::vector<Tk_Window>& open_dialogs() {
  static std::vector<Tk_Window> dialogs;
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

// Runs before any binding or grab of Tk sees the event; 1 drops it.
int drop_input_beside_the_dialog(ClientData data, XEvent* event) {
  const auto& dialogs = open_dialogs();
  if (dialogs.empty() || !is_input(*event)) return 0;
  const bool key = event->type == KeyPress || event->type == KeyRelease;
  Tk_Window target = key ? focus_window(static_cast<Tcl_Interp*>(data))
                         : Tk_IdToWindow(event->xany.display, event->xany.window);
  // Not one of Tk's windows (a wrapper, the root): Tk has nowhere to deliver it either.
  if (target == nullptr) return key ? 1 : 0;
  return toplevel_of(target) == dialogs.back() ? 0 : 1;
}

}  // namespace

DialogModality::DialogModality(Tcl_Interp* interp, std::string_view dialog)
    : interp_(interp), dialog_(nullptr), held_(nullptr) {
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return;
  Tk_Window toplevel = Tk_NameToWindow(interp, std::string(dialog).c_str(), main);
  if (toplevel == nullptr) return;
  held_ = hold_delivered_input(interp);
  dialog_ = toplevel;
  if (open_dialogs().empty()) Tk_CreateGenericHandler(drop_input_beside_the_dialog, interp);
  open_dialogs().push_back(toplevel);
}

DialogModality::~DialogModality() {
  auto& dialogs = open_dialogs();
  if (dialog_ != nullptr) {
    const auto it = std::find(dialogs.begin(), dialogs.end(), static_cast<Tk_Window>(dialog_));
    if (it != dialogs.end()) dialogs.erase(it);
    if (dialogs.empty()) Tk_DeleteGenericHandler(drop_input_beside_the_dialog, interp_);
  }
  give_back_held_input(interp_, held_);
}

}  // namespace chazhao
