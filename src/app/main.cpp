// 文件查找: the window program. It takes no command line.
#include <tcl.h>
#include <tk.h>

#include <cstdio>
#include <new>

#include "app/end_when_closed.h"
#include "app/tcl_call.h"
#include "app/theme_file.h"
#include "app/window_start.h"
#include "index/startup_report.h"
#include "platform/allocator.h"
#include "platform/open_path.h"

int main(int /*argc*/, char** argv) {
  chazhao::keep_freed_memory_for_reuse();
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  auto window = chazhao::start_window(interp, chazhao::read_theme_name());
  if (!window) {
    std::fprintf(stderr, "%s\n", chazhao::tcl_error_text(interp).c_str());
    return 1;
  }
  window->state.open_path = chazhao::open_with_default_handler;
  chazhao::end_promptly_when_closed(*window);

  // The index report's dialogs come one after the other before the event loop starts. Like a
  // command it may run out of memory (a huge damaged index file); the window starts anyway.
  {
    chazhao::CommandScope scope(window->ui);
    try {
      chazhao::startup_report(window->state, window->ui);
    } catch (const std::bad_alloc&) {
    }
  }
  Tk_MainLoop();
  return 0;
}
