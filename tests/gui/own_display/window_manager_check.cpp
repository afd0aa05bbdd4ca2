// Run by own_display.sh under openbox: a real window manager stacks, decorates and focuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/tcl_call.h"
#include "messages/messages.h"
#include "own_display/real_input.h"
#include "window_fixture.h"

// Last: Xlib's macros would spoil the test framework's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tk.h>

namespace chazhao {
namespace {

using testing::WindowFixture;
using testing::wrapper_of;

std::string window_property(Tcl_Interp* interp, const std::string& dialog, const char* name) {
  const ::Window wrapper = wrapper_of(interp, dialog);
  if (wrapper == None) return "no dialog";
  Display* display = Tk_Display(Tk_MainWindow(interp));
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
  // A modal dialog that can be moved and closed, but neither minimised nor maximised; its
  // title bar is asked for without those buttons (Motif decorations: border, title, menu).
  EXPECT_NE(eval("set ::state").find("_NET_WM_STATE_MODAL"), std::string::npos);
  const std::string actions = eval("set ::actions");
  EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
  EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
  EXPECT_EQ(eval("set ::motif"), "3 36 26 0 0 ");
  EXPECT_EQ(eval("set ::title"), "文件查找");
}

// Watches the dialogs, gives the scripts chazhao_wait_for_a_release, and puts the pointer
// still over 刷新目录, where the real clicks of a check go.
void watch_dialogs_over_the_refresh_button(WindowFixture& fixture) {
  fixture.eval(testing::watch_dialogs);
  testing::define_wait_for_queued(fixture.interp);
  fixture.eval(R"(
    proc chazhao_wait_for_a_release {} {chazhao_wait_for_queued ButtonRelease}
    raise .
    update
    exec xdotool mousemove [expr {[winfo rootx .refresh] + [winfo width .refresh] / 2}] \
        [expr {[winfo rooty .refresh] + [winfo height .refresh] / 2}]
    after 300
    update
  )");
}

// A real click on the refresh button (no drive ticked: its command shows message 1),
// queued by the display just before a dialog is made, or just after, while the dialog
// waits to be mapped. Either runs once the dialog is gone, never beside it: the dialogs
// come one after the other.
TEST_F(WindowFixture, InputQueuedAsADialogOpensRunsAfterItNeverBesideIt) {
  ASSERT_NE(eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  watch_dialogs_over_the_refresh_button(*this);
  eval(R"(
    proc click_when_waiting {args} {
      if {[lindex $args 0 1] eq "visibility"} {exec xdotool click 1}
    }
  )");
  struct Case {
    const char* when;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"before", {"first", std::string(wing[1])}},
      {"after", {"first", std::string(wing[1])}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    eval("set ::most_at_once 0; set ::shown {}");
    if (std::string(c.when) == "before") {
      eval("exec xdotool click 1; chazhao_wait_for_a_release");
    } else {
      eval("trace add execution tkwait enter click_when_waiting");
    }
    window->ui.show_dialog("first", dialog_x, dialog_y);
    eval("trace remove execution tkwait enter click_when_waiting");
    // Whatever runs after the dialog runs now and shows its own.
    eval("set ::done 0; after 1500 {set ::done 1}; vwait ::done");
    EXPECT_EQ(eval("set ::most_at_once"), "1");
    std::vector<std::string> shown;
    const int count = std::stoi(eval("llength $::shown"));
    for (int i = 0; i < count; ++i) shown.push_back(eval("lindex $::shown " + std::to_string(i)));
    EXPECT_EQ(shown, c.shown);
  }
}

// A second real press of 刷新目录 at the same spot, the pointer still, while the refresh it
// started runs: pressed while the refresh waits at its event point it runs there, nested;
// pressed once the refresh has done its last event point, as it makes its closing dialog,
// it runs after that refresh. Either way both run and both dialogs show, one after the other.
TEST_F(WindowFixture, ASecondPressAtTheSameSpotRunsNestedOrAfterNeverLost) {
  ASSERT_NE(eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  eval("set drive_vars(0) 1");
  watch_dialogs_over_the_refresh_button(*this);
  eval(R"(
    set ::runs {}
    set ::depth 0
    trace add execution chazhao_program1 enter {apply {args {lappend ::runs "in [incr ::depth]"}}}
    trace add execution chazhao_program1 leave {apply {args {lappend ::runs "out [incr ::depth -1]"}}}
    # The click is made and has reached the program before the refresh goes on.
    proc press_again {args} {
      if {[llength $::runs] == 1} {
        exec xdotool click 1
        chazhao_wait_for_a_release
      }
    }
    proc press_at_the_event_point {args} {after 0 press_again}
  )");
  struct Case {
    const char* when;
    const char* trace;
    const char* runs;
  };
  const Case cases[] = {
      {"at the event point", "chazhao_program1 enter press_at_the_event_point",
       "{in 1} {in 2} {out 1} {out 0}"},
      {"as the dialog is made", "toplevel enter press_again", "{in 1} {out 0} {in 1} {out 0}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    eval(std::string("set ::most_at_once 0; set ::shown {}; set ::runs {}; trace add execution ") +
         c.trace);
    eval("exec xdotool click 1; set ::done 0; after 3000 {set ::done 1}; vwait ::done");
    eval(std::string("trace remove execution ") + c.trace);
    EXPECT_EQ(eval("set ::runs"), c.runs);
    EXPECT_EQ(eval("llength $::shown"), "2");
    EXPECT_EQ(eval("lsort -unique $::shown"), std::string(wing[2]));
    EXPECT_EQ(eval("set ::most_at_once"), "1");
  }
}

// What a user of openbox can do to a dialog: ask to minimise it, which openbox refuses for
// the window the program asks for. Asked for as a plain dialog (a window manager that still
// minimises it), openbox hides the main window with it, and the program comes back from the
// window list, which activates one of its windows: the dialog comes back with it, still
// modal, and still answers OK.
TEST_F(WindowFixture, ADialogIsNotMinimisedOrComesBackWithTheProgram) {
  ASSERT_NE(eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  tcl_create_command(interp, "chazhao_wrapper", [this](const std::vector<std::string>& a) {
    return std::to_string(wrapper_of(interp, a.at(0)));
  });
  eval(R"(
    proc until {condition then {tries 100}} {
      if {[uplevel #0 [list expr $condition]]} {
        uplevel #0 $then
      } elseif {$tries > 0} {
        after 20 [list until $condition $then [expr {$tries - 1}]]
      } else {
        lappend ::seen "timed out waiting for $condition"
        foreach w [winfo children .] {if {[string match .tanchaung* $w]} {destroy $w}}
      }
    }
    proc dialog {} {lindex [lsearch -all -inline [winfo children .] .tanchaung*] end}
    proc both_viewable {} {expr {[winfo viewable .] && [winfo viewable $::dialog]}}
    proc minimise_then {then} {
      until {[dialog] ne "" && [winfo viewable [dialog]] && [grab current] eq [dialog]} [list \
          apply {{then} {
            set ::dialog [dialog]
            exec xdotool windowminimize [chazhao_wrapper $::dialog]
            after 1000
            update
            uplevel #0 $then
          }} $then]
    }
    proc as_a_plain_dialog {args} {
      lassign [lindex $args 0] wm attributes w option type
      if {$option eq "-type" && $type ne "dialog"} {wm attributes $w -type dialog}
    }
  )");
  struct Case {
    const char* how;
    const char* script;
    std::string seen;
  };
  const Case cases[] = {
      {"as the program asks", R"(
         minimise_then {
           lappend ::seen [expr {[both_viewable] ? "both up" : "hidden"}]
           $::dialog.body.ok invoke
         })",
       "{both up}"},
      {"as a plain dialog, the main window restored", R"(
         trace add execution wm leave as_a_plain_dialog
         minimise_then {
           if {![winfo viewable .] && ![winfo viewable $::dialog]} {lappend ::seen "both hidden"}
           exec xdotool windowactivate [chazhao_wrapper .]
           until {[both_viewable]} {
             lappend ::seen "both back" [grab current]
             $::dialog.body.ok invoke
           }
         })",
       "{both hidden} {both back} .tanchaung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    eval(std::string("set ::seen {}\n") + c.script);
    window->ui.show_dialog("minimised", dialog_x, dialog_y);
    eval("trace remove execution wm leave as_a_plain_dialog");
    EXPECT_EQ(eval("regsub {tanchaung[0-9]+} $::seen tanchaung"), c.seen);
  }
}

}  // namespace
}  // namespace chazhao
