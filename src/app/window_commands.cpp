#include "app/window_commands.h"

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/change_theme.h"
#include "app/cursors.h"
#include "app/main_window.h"
#include "app/tcl_call.h"
#include "app/tk_results_area.h"
#include "app/window_paths.h"
#include "index/refresh.h"
#include "results/result_actions.h"
#include "search/search_commands.h"

namespace chazhao {
namespace {

// A command of the window: runs `body` unless the window is gone, with its own failure
// scope, and gives Tcl an empty result. Running out of memory ends the command quietly like
// any other failure: what it held is freed on the way out, and the window and the former
// index stay.
void add_command(Window& window, std::string_view name,
                 std::function<void(const std::vector<std::string>&)> body) {
  tcl_create_command(window.interp, name,
                     [&window, body = std::move(body)](const std::vector<std::string>& args) {
                       if (!window.ui.window_alive()) return std::string();
                       ++window.commands_running;
                       struct Ended {
                         int& running;
                         ~Ended() { --running; }
                       } ended{window.commands_running};
                       CommandScope scope(window.ui);
                       try {
                         body(args);
                       } catch (const std::bad_alloc&) {
                       }
                       return std::string();
                     });
}

}  // namespace

void create_window_commands(Window& window) {
  Window& w = window;
  // The refresh and the searches may take a while: the busy cursor shows until they end,
  // however they end.
  const auto add_long_command = [&w](std::string_view name, Outcome (*command)(AppState&, Ui&)) {
    add_command(w, name, [&w, command](auto&) {
      BusyCursor busy(w.interp);
      command(w.state, w.ui);
    });
  };
  add_long_command("chazhao_program1", program1);
  add_long_command("chazhao_program0", program0);
  add_long_command("chazhao_program10", program10);
  add_long_command("chazhao_program11", program11);
  add_command(w, "chazhao_clear_text", [&w](auto&) { clear_text(w.ui); });
  add_command(w, "chazhao_change_theme", [&w](auto&) { change_theme(w.interp, theme_cbo_path); });
  add_command(w, "chazhao_open1", [&w](const auto& args) { open_clicked_line(w, args); });
  add_command(w, "chazhao_open_file_link", [&w](const auto& args) { open_stored_path(w, args); });

  // An error that still reaches the event loop (an exception out of a command) ends that
  // command only; nothing is shown.
  tcl_eval_fixed(w.interp, "proc ::chazhao_ignore_error {args} {}");
  tcl_eval_fixed(w.interp, "interp bgerror {} ::chazhao_ignore_error");
}

}  // namespace chazhao
