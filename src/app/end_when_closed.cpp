#include "app/end_when_closed.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/tcl_call.h"
#include "platform/thread_start.h"

namespace chazhao {
namespace {

constexpr auto time_to_end_by_itself = std::chrono::milliseconds(250);

void end_the_program_soon() {
  // Never joined: it ends with the process, by its own hand or as main returns.
  static JoinedThread* ender = nullptr;
  if (ender != nullptr) return;
  ender = new JoinedThread(start_thread([] {
    std::this_thread::sleep_for(time_to_end_by_itself);
    std::_Exit(0);
  }));
}

}  // namespace

void end_promptly_when_closed(Window& window) {
  tcl_create_command(window.interp, "chazhao_main_window_destroyed",
                     [&window](const std::vector<std::string>&) {
                       if (window.commands_running > 0) end_the_program_soon();
                       return std::string();
                     });
  // Every widget carries the main window's binding tag: only "." itself counts.
  tcl_eval_fixed(window.interp,
                 "bind . <Destroy> {+if {\"%W\" eq \".\"} chazhao_main_window_destroyed}");
}

}  // namespace chazhao
