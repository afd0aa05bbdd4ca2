#pragma once

#include "app/main_window.h"

namespace chazhao {

// The program's answer to a close while a command runs: the main window goes at once, but
// the command may wait on work that cannot stop at once (a walker inside the listing of a
// huge or slow folder). Closed while a command runs, the program ends within a quarter of a
// second, whatever that command still waits for; closed while idle, it ends as Tk's event
// loop does. Nothing is lost: a command that has lost its window writes nothing more (ui/ui.h),
// and the index is put in place whole or not at all. For the program itself (main), not for
// tests, which go on after a window has closed.
void end_promptly_when_closed(Window& window);

}  // namespace chazhao
