// Run by own_display.sh under openbox: a real window manager stacks, decorates and focuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/tcl_call.h"
#include "messages/messages.h"
#include "window_fixture.h"

// Last: Xlib's macros would spoil the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

namespace chazhao {
namespace {

using testing::WindowFixture;

// A property of the dialog's window (Tk's wrapper, the parent of the toplevel), 32-bit
// items as text, atoms by their names.
std::string window_property(Tcl_Interp* interp, const std::string& dialog, const char* name) {
  Tk_Window toplevel = Tk_NameToWindow(interp, dialog.c_str(), Tk_MainWindow(interp));
  if (toplevel == nullptr) return "no dialog";
  Display* display = Tk_Display(toplevel);
  ::Window root = None;
  ::Window wrapper = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, Tk_WindowId(toplevel), &root, &wrapper, &children, &count);
  if (children != nullptr) XFree(children);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, wrapper, XInternAtom(display, name, False), 0, 64, False,
                         AnyPropertyType, &type, &format, &items, &remaining, &data) != Success ||
      data == nullptr) {
    return text;
  }
  const long* values = reinterpret_cast<const long*>(data);
  for (unsigned long i = 0; i < items && format == 32; ++i) {
    if (type == XA_ATOM) {
      char* atom = XGetAtomName(display, static_cast<Atom>(values[i]));
      text += std::string(atom) + " ";
      XFree(atom);
    } else {
      text += std::to_string(values[i]) + " ";
    }
  }
  XFree(data);
  return text;
}

TEST_F(WindowFixture, DialogStaysAboveTheMainWindowAndAnswersReturnAfterAClickThere) {
  ASSERT_NE(eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  // Once the dialog holds the grab and the focus: a click on the main window, beside the
  // dialog; then, for two seconds, whatever the window manager does about it is watched;
  // then Return is pressed as a user would, wherever the focus now is.
  eval(R"(
    set ::seen {}
    proc watch_dialog {} {
      set w [lindex [lsearch -all -inline [winfo children .] .tanchaung*] end]
      if {$w eq "" || ![winfo ismapped $w] || [grab current] ne $w || [focus] eq ""} {
        after 20 watch_dialog
        return
      }
      set ::dialog $w
      set ::title [wm title $w]
      exec xdotool mousemove [expr {[winfo rootx .] + 20}] [expr {[winfo rooty .] + 20}] click 1
      set ::checks 0
      after 20 look_after_click
    }
    proc look_after_click {} {
      set w $::dialog
      if {![winfo viewable $w] && "hidden" ni $::seen} {lappend ::seen "hidden"}
      if {![wm stackorder $w isabove .] && "below" ni $::seen} {lappend ::seen "below"}
      if {[incr ::checks] < 100} {
        after 20 look_after_click
        return
      }
      set ::focus_after_click [focus]
      set ::actions [chazhao_window_property $w _NET_WM_ALLOWED_ACTIONS]
      set ::motif [chazhao_window_property $w _MOTIF_WM_HINTS]
      set ::state [chazhao_window_property $w _NET_WM_STATE]
      exec xdotool key Return
      # Should Return not reach it, the test still ends.
      after 10000 [list if "\[winfo exists $w\]" "lappend ::seen {Return ignored}; destroy $w"]
    }
    after 20 watch_dialog
  )");
  tcl_create_command(interp, "chazhao_window_property", [this](const std::vector<std::string>& a) {
    return window_property(interp, a.at(0), a.at(1).c_str());
  });
  window->ui.show_dialog(std::string(wing[6]), dialog_x, dialog_y);
  EXPECT_EQ(eval("set ::seen"), "");
  EXPECT_EQ(eval("winfo exists $::dialog"), "0");
  EXPECT_EQ(eval("string match $::dialog* $::focus_after_click"), "1");
  // A modal dialog that can be moved and closed but not maximised; its title bar is asked
  // for without minimise and maximise buttons (Motif decorations: border, title, menu).
  // openbox still lists minimising among its allowed actions.
  EXPECT_NE(eval("set ::state").find("_NET_WM_STATE_MODAL"), std::string::npos);
  const std::string actions = eval("set ::actions");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
  EXPECT_EQ(eval("set ::motif"), "3 36 26 0 0 ");
  EXPECT_EQ(eval("set ::title"), "文件查找");
}

}  // namespace
}  // namespace chazhao
