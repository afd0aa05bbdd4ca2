#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace chazhao::testing {

// A Ui that remembers everything the commands did to it, in order. The results area is kept
// as its text plus the lines that carry links, as the window would hold them.
struct RecordedDialog {
  std::string text;
  int x = 0;
  int y = 0;
  bool operator==(const RecordedDialog&) const = default;
};

class RecordingUi : public Ui {
 public:
  // What the "window" holds; tests set these before running a command.
  std::string query = "输入查找内容";
  std::string format = "输入查找格式";
  std::string category;
  std::vector<std::string> ticked;

  // What the commands did.
  std::vector<RecordedDialog> dialogs;
  std::string results;                  // the results area's text
  std::vector<std::string> link_lines;  // lines written with the shared link tag, in order
  std::vector<std::string> path_links;  // content-search path lines, in order
  double progress_maximum = 0;
  double progress_value = 0;
  std::vector<std::string> progress_log;  // "max N", "value N", "stop"
  int events_processed = 0;
  // Runs at each process_events call (a nested command, say); return false to close the window.
  std::function<bool()> on_process_events;

  // The window closes at this call, counting calls of every kind from 1, as when one of its
  // Tcl calls fails: that call and every later one do nothing. 0: it never closes so.
  int close_at_call = 0;
  int calls = 0;  // calls made so far, closed ones included
  // Runs at the start of each call, before the call counts (to look at what the command has
  // done outside the window by then).
  std::function<void()> on_call;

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
  bool window_lost() const override { return closed_; }

  std::vector<std::string> dialog_texts() const;

 private:
  // Counts the call; false when the window is closed for it.
  bool open_for_call();
  bool closed_ = false;
};

// The one buffer that Ui::append_link_lines takes, from separate lines.
inline std::string link_lines_of(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) {
    joined += line;
    joined += '\n';
  }
  return joined;
}

}  // namespace chazhao::testing
