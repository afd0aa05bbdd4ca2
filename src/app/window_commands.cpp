#include "app/window_commands.h"

#include <charconv>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/change_theme.h"
#include "app/cursors.h"
#include "app/main_window.h"
#include "app/tcl_call.h"
#include "app/window_paths.h"
#include "index/commands.h"
#include "results/results_area.h"
#include "search/commands.h"

namespace chazhao {
namespace {

std::optional<long> whole_number(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// A command of the window: runs `body` unless the window is gone, with its own failure
// scope, and gives Tcl an empty result. Running out of memory ends the command quietly like
// any other failure: what it held is freed on the way out, and the window and the former
// index stay.
void add_command(Window& window, std::string_view name,
                 std::function<void(const std::vector<std::string>&)> body) {
  tcl_create_command(window.interp, name,
                     [&window, body = std::move(body)](const std::vector<std::string>& args) {
                       if (!window.ui.window_alive()) return std::string();
                       CommandScope scope(window.ui);
                       try {
                         body(args);
                       } catch (const std::bad_alloc&) {
                       }
                       return std::string();
                     });
}

void open_clicked_line(Window& window, const std::vector<std::string>& args) {
  if (args.size() != 2) return;
  const auto x = whole_number(args[0]);
  const auto y = whole_number(args[1]);
  if (!x || !y) return;
  const std::string at = "@" + std::to_string(*x) + "," + std::to_string(*y);
  // Link lines carry the tag on their line break too; a press there, right of the line's
  // last character, is a press on no character of the line.
  if (tcl_call(window.interp, {output_window_path, "compare", at, "==", at + " lineend"}) != "0") {
    return;
  }
  const auto line =
      tcl_call(window.interp, {output_window_path, "get", at + " linestart", at + " lineend"});
  if (line) open1(window.state, window.ui, *line);
}

void open_stored_path(Window& window, const std::vector<std::string>& args) {
  if (args.size() != 1) return;
  const auto key = whole_number(args[0]);
  if (!key || *key < 0) return;
  if (auto path = window.ui.stored_path(static_cast<std::size_t>(*key))) {
    open_file_link(window.state, window.ui, *path);
  }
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
