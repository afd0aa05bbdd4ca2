#pragma once

// What the checks that give the program real input (xdotool, under a window manager) share.

#include <tcl.h>

#include <string>
#include <vector>

namespace chazhao::testing {

// The window that the window manager knows for a toplevel: Tk's wrapper, its parent. 0 when
// there is none.
unsigned long wrapper_of(Tcl_Interp* interp, const std::string& toplevel_path);

// Waits, up to three seconds, until `count` events of the X type `type` (ButtonPress,
// ButtonRelease) wait in the program's queue, unread by Tk: a click that xdotool made has
// gone through the window manager, which holds each click on a window until it has focused
// and raised it, and waits for the program to read it.
void wait_for_queued(Tcl_Interp* interp, int type, int count = 1);

// The command chazhao_wait_for_queued {ButtonPress|ButtonRelease} ?count? for the scripts.
void define_wait_for_queued(Tcl_Interp* interp);

// Sends the main window "." the window manager's request to close it, from a connection of
// its own to the display (as a window manager does): the ICCCM WM_DELETE_WINDOW message to
// the window `wrapper`.
void ask_to_close(unsigned long wrapper);

// Watches the dialogs every 5 ms: the most mapped at once, and each one's text in the order
// they showed; each is answered with OK after 300 ms, time enough for another to show
// beside it.
inline constexpr const char* watch_dialogs = R"(
  set ::most_at_once 0
  set ::shown {}
  proc watch_dialogs {} {
    set mapped {}
    foreach w [winfo children .] {
      if {[string match .tanchaung* $w] && [winfo ismapped $w]} {lappend mapped $w}
    }
    if {[llength $mapped] > $::most_at_once} {set ::most_at_once [llength $mapped]}
    foreach w $mapped {
      if {![info exists ::first_seen($w)]} {
        set ::first_seen($w) [clock milliseconds]
        lappend ::shown [$w.body.message cget -text]
      } elseif {[clock milliseconds] - $::first_seen($w) > 300} {
        $w.body.ok invoke
      }
    }
    after 5 watch_dialogs
  }
  after 5 watch_dialogs
)";

// The list ::shown of the texts of the dialogs watch_dialogs saw, in the order they showed.
std::vector<std::string> shown_dialogs(Tcl_Interp* interp);

}  // namespace chazhao::testing
