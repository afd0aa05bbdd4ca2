#include "app/cursors.h"

#include <tk.h>

#include "app/embedded_scripts.h"
#include "app/tcl_call.h"

namespace chazhao {
namespace {

// The cursor change is a request like any other: send it now, the command may not reach
// the event loop for a while.
void flush_display(Tcl_Interp* interp) {
  if (Tk_Window main = Tk_MainWindow(interp)) XFlush(Tk_Display(main));
}

}  // namespace

void define_cursor_procs(Tcl_Interp* interp) {
  tcl_eval_fixed(interp, cursor_procs_script());
}

BusyCursor::BusyCursor(Tcl_Interp* interp) : interp_(interp) {
  if (!tk_window_alive(interp_)) return;
  tcl_call(interp_, {"::chazhao::cursor::busy", "1"});
  flush_display(interp_);
}

BusyCursor::~BusyCursor() {
  if (!tk_window_alive(interp_)) return;
  tcl_call(interp_, {"::chazhao::cursor::busy", "0"});
  flush_display(interp_);
}

BusyCursorPause::BusyCursorPause(Tcl_Interp* interp) : interp_(interp) {
  if (!tk_window_alive(interp_)) return;
  tcl_call(interp_, {"::chazhao::cursor::pause", "1"});
  flush_display(interp_);
}

BusyCursorPause::~BusyCursorPause() {
  if (!tk_window_alive(interp_)) return;
  tcl_call(interp_, {"::chazhao::cursor::pause", "0"});
  flush_display(interp_);
}

}  // namespace chazhao
