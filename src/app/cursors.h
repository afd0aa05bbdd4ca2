#pragma once

#include <tcl.h>

namespace chazhao {

// The pointer's shape: a pointing hand over link lines of the results area (their tags call
// ::chazhao::cursor::over_link on <Enter> and <Leave>), the busy cursor over the whole main
// window while a command runs. Call once before the window is built.
void define_cursor_procs(Tcl_Interp* interp);

// Shows the busy cursor for as long as it lives; nested ones keep it until the outermost
// ends. Gone windows are left alone.
class BusyCursor {
 public:
  explicit BusyCursor(Tcl_Interp* interp);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Tcl_Interp* interp_;
};

// While it lives, the main window shows its own cursors again even where a BusyCursor is
// up: a dialog that waits for the user. Nested ones count.
class BusyCursorPause {
 public:
  explicit BusyCursorPause(Tcl_Interp* interp);
  ~BusyCursorPause();
  BusyCursorPause(const BusyCursorPause&) = delete;
  BusyCursorPause& operator=(const BusyCursorPause&) = delete;

 private:
  Tcl_Interp* interp_;
};

}  // namespace chazhao
