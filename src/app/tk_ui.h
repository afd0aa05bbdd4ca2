#pragma once

#include <tcl.h>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace chazhao {

// The Ui of the real window. Every call goes through the Tcl boundary (app/tcl_call.h). The
// results area's methods are in tk_results_area.cpp, with the handlers of its clicks.
// Every Tcl call that a command makes on the window goes through call or read_var below, or
// (a dialog) reports back whether Tk refused it; each failure marks the running command
// failed, and from then on the window is closed for that command (ui/ui.h). The click
// handlers read the results area through line_at for the same reason.
class TkUi : public Ui {
 public:
  TkUi(Tcl_Interp* interp, std::vector<std::string> drives);

  void show_dialog(std::string_view text, int x, int y) override;
  void clear_results() override;
  void append_text(std::string_view text) override;
  void append_link_lines(std::string_view lines) override;
  void append_path_link(std::string_view path) override;
  std::string results_text() override;
  std::string query_text() override;
  std::string format_text() override;
  std::string chosen_category() override;
  std::vector<std::string> selected_drives() override;
  void set_progress_maximum(double maximum) override;
  void set_progress_value(double value) override;
  void stop_progress() override;
  bool process_events() override;
  bool notice_close() override;
  bool window_lost() const override { return command_failed || !window_alive(); }

  // The text of the results area's line at pixel (x, y), or nullopt when (x, y) lies right
  // of the line's last character or the window is closed for the command.
  std::optional<std::string> line_at(long x, long y);

  // The path stored for the click binding with this key (see append_path_link).
  std::optional<std::string> stored_path(std::size_t key) const;

  // Whether the main window still exists.
  bool window_alive() const;

  // Failure of the running command: set by a failed Tcl call, saved and cleared around
  // each command by CommandScope so that a nested command's failure ends only that one.
  bool command_failed = false;

 private:
  std::optional<std::string> call(std::initializer_list<std::string_view> words);
  std::optional<std::string> call(std::span<const std::string_view> words);
  std::optional<std::string> read_var(std::string_view name);
  std::string text_of(std::string_view widget);

  Tcl_Interp* interp_;
  std::vector<std::string> drives_;
  // Paths of content-search lines, keyed by the small number their binding carries: Tk
  // substitutes % sequences in a binding script, so the path itself never goes there.
  std::vector<std::string> stored_paths_;
  std::map<std::string, std::size_t, std::less<>> key_of_path_;
};

// Runs for the length of one command: clears the failure flag, restores the outer
// command's flag at the end.
class CommandScope {
 public:
  explicit CommandScope(TkUi& ui) : ui_(ui), outer_failed_(ui.command_failed) {
    ui_.command_failed = false;
  }
  ~CommandScope() { ui_.command_failed = outer_failed_; }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  TkUi& ui_;
  bool outer_failed_;
};

}  // namespace chazhao
