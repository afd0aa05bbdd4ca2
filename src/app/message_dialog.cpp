#include "app/message_dialog.h"

#include <initializer_list>
#include <string>

#include "app/cursors.h"
#include "app/dialog_modality.h"
#include "app/dialog_window_hints.h"
#include "app/tcl_call.h"

namespace chazhao {

namespace {

// A window manager may still minimise a dialog. Where it leaves the main window up, that
// window would wait, dead to input, for a dialog nobody sees: the program goes down with
// the dialog. Shown again, the dialog brings the main window back with it (restoring the
// main window brings back its dialog by itself: Tk maps a transient with its master).
const char* const follow_the_dialog = R"(
  namespace eval ::chazhao::dialog {}
  proc ::chazhao::dialog::unmapped {w} {
    if {$w eq [winfo toplevel $w] && [wm state $w] eq "iconic" && [wm state .] eq "normal"} {
      wm iconify .
    }
  }
  proc ::chazhao::dialog::mapped {w} {
    if {$w eq [winfo toplevel $w] && [wm state .] eq "iconic"} {
      wm deiconify .
    }
  }
)";

}  // namespace

bool show_message_dialog(Tcl_Interp* interp, std::string_view text, int x, int y) {
  // Each dialog gets a fresh name: a nested command may open one while another is up.
  static unsigned dialog_count = 0;
  const std::string dialog = ".tanchaung" + std::to_string(++dialog_count);
  const std::string body = dialog + ".body";
  const std::string message = body + ".message";
  const std::string ok = body + ".ok";
  const std::string dismiss = "destroy " + dialog;  // our own path name, no outside text

  if (!tcl_eval_fixed(interp, follow_the_dialog) || !tcl_call(interp, {"toplevel", dialog})) {
    return false;
  }
  // Modal from here on, though not yet mapped: no input of the main window runs meanwhile.
  const DialogModality modal(interp, dialog);
  // The program waits for the user, not for its work: the main window shows the plain
  // pointer until the dialog is gone.
  const BusyCursorPause waiting(interp);
  bool built = true;
  const auto build = [&](std::initializer_list<std::string_view> words) {
    if (built && !tcl_call(interp, words)) built = false;
  };
  // A dialog of the main window: the window manager keeps it above that window (a click
  // there cannot bury it), gives it no minimise or maximise button, and calls it by the
  // program's name.
  build({"wm", "title", dialog, "文件查找"});
  build({"wm", "transient", dialog, "."});
  build({"wm", "resizable", dialog, "0", "0"});
  // Only X11 knows window types; elsewhere the call fails and the transient hint suffices.
  tcl_call(interp, {"wm", "attributes", dialog, "-type", dialog_window_type(interp)});
  build({"wm", "geometry", dialog, "+" + std::to_string(x) + "+" + std::to_string(y)});
  build({"wm", "protocol", dialog, "WM_DELETE_WINDOW", dismiss});
  build({"ttk::frame", body, "-padding", "20 15"});
  build({"pack", body, "-fill", "both", "-expand", "1"});
  // The text travels as an argument of its own; Tk never reads it as script.
  build({"ttk::label", message, "-text", text, "-justify", "left"});
  build({"ttk::button", ok, "-text", "OK", "-command", dismiss});
  build({"pack", message, "-pady", "0 15"});
  build({"pack", ok});
  build({"bind", dialog, "<Map>", "::chazhao::dialog::mapped %W"});
  build({"bind", dialog, "<Unmap>", "::chazhao::dialog::unmapped %W"});
  build({"bind", dialog, "<Return>", dismiss});
  build({"bind", dialog, "<KP_Enter>", dismiss});
  // As the system's own message boxes do.
  build({"bind", dialog, "<Escape>", dismiss});
  if (!built) {
    // Half a dialog would hold nothing to dismiss it by.
    tcl_call(interp, {"destroy", dialog});
    return false;
  }

  // A grab needs a mapped window; if the dialog is gone before that, there is nothing to wait
  // for. The grab adds Tk's own handling of the pointer (enter and leave, a press outside).
  if (!tcl_call(interp, {"tkwait", "visibility", dialog})) return true;
  mark_dialog_modal(interp, dialog);
  tcl_call(interp, {"focus", "-force", ok});
  tcl_call(interp, {"grab", "set", dialog});
  tcl_call(interp, {"tkwait", "window", dialog});
  return true;
}

}  // namespace chazhao
