#pragma once

#include <tcl.h>

#include <memory>

#include "app/tk_ui.h"
#include "ui/app_state.h"

namespace chazhao {

// The window's run-time state and its Ui, living as long as the window.
struct Window {
  Window(Tcl_Interp* interp, AppState initial_state)
      : interp(interp), state(std::move(initial_state)), ui(interp, state.drives) {}
  Tcl_Interp* interp;
  AppState state;
  TkUi ui;
  // How many of the window's commands are running, nested ones included.
  int commands_running = 0;
};

// Probes the drives, lays out rows 0 to 8 of the main window "." and wires every control
// to its command. The themes must be defined and the start-up theme applied before.
// nullptr when Tk refused to build the window.
std::unique_ptr<Window> build_window(Tcl_Interp* interp);

// Makes the main window's natural size, as its rows now ask for it, its smallest.
bool keep_natural_size_as_minimum(Tcl_Interp* interp);

}  // namespace chazhao
