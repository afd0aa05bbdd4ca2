#pragma once

namespace chazhao {

struct Window;

// Creates the Tcl commands that the window's buttons, the theme combobox and the results
// area's click bindings run, each bound to the command function it stands for. Also keeps
// errors that reach the event loop silent: a failed command ends, the window stays.
void create_window_commands(Window& window);

}  // namespace chazhao
