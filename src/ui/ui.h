#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// How a command ended: ran to its end, stopped on one of its failure messages (nothing
// ticked, no index, nothing found, ...), or stopped because it lost the window (see below).
// The companion turns it into its exit status.
enum class Outcome { completed, failed, window_lost };

// The window as the commands see it. The Tk window, the command-line companion and the
// tests' recorder each implement it; the commands never see which one they talk to.
//
// The running command loses the window when the window is closed, or when one call of the
// command to it fails: either way the window is gone for the rest of that command. Every
// later call does nothing (reads give empty text), process_events answers false and
// window_lost answers true. A command asks window_lost (or takes
// process_events' answer) before each effect outside the window, such as removing or writing
// a file, changing the application state or taking the kept index, and then returns
// Outcome::window_lost; what it already did stays done.
//
// Why a question the commands ask, not a stop signal thrown from the failing call: the
// commands keep their errors as values, so where a command can stop is written in it, the
// core library never gets unwound by the window from inside a virtual call (its walkers and
// readers run on threads of their own), and the companion and the recorder stay plain. The
// price is a check before each such effect; the closed-window tests run the commands with a
// window that closes at each of their calls in turn, and find a missing one.
class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message dialog at screen position (x, y); returns once the user dismissed it.
  virtual void show_dialog(std::string_view text, int x, int y) = 0;

  // The results area.
  virtual void clear_results() = 0;
  virtual void append_text(std::string_view text) = 0;
  // `lines` is one or more lines, each ended by a line break; each line is appended with the
  // shared `link` tag, then an untagged line break. One call carries many lines, in one
  // buffer, so that big result lists reach the window fast.
  virtual void append_link_lines(std::string_view lines) = 0;
  // The path with a tag of its own whose click runs open_file_link(path), then a line break.
  virtual void append_path_link(std::string_view path) = 0;
  // The whole text of the area, without the area's own closing line break.
  virtual std::string results_text() = 0;

  // The whole text of the query box / format box, exactly as it stands.
  virtual std::string query_text() = 0;
  virtual std::string format_text() = 0;
  // The value of the chosen radio button ("1" to "10"), empty when none is chosen.
  virtual std::string chosen_category() = 0;
  // The drive roots whose check box is ticked, in letter order.
  virtual std::vector<std::string> selected_drives() = 0;

  // The determinate progress bar. Stopping returns it to empty.
  virtual void set_progress_maximum(double maximum) = 0;
  virtual void set_progress_value(double value) = 0;
  virtual void stop_progress() = 0;

  // Lets waiting window events run once (nested commands may run inside).
  // False once the command has lost the window: it then ends quietly.
  virtual bool process_events() = 0;

  // True once the running command has lost the window: closed, or a call to it failed.
  virtual bool window_lost() const = 0;

  // Called while the command waits for work of its own (its workers), every few
  // milliseconds: runs no waiting input, but takes in a request to close the window made
  // meanwhile, which closes it. False once the command has lost the window.
  virtual bool notice_close() { return !window_lost(); }
};

// What a command reports where it stops short: window_lost when it lost the window on the
// way (its failure message, if any, then went nowhere), otherwise failed.
inline Outcome failed_or_lost(const Ui& ui) {
  return ui.window_lost() ? Outcome::window_lost : Outcome::failed;
}

}  // namespace chazhao
