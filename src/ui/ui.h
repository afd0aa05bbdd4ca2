#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// The window as the commands see it. The Tk window, the command-line companion and the
// tests' recorder each implement it; the commands never see which one they talk to.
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
  // False once the window has been closed: the running command then ends quietly.
  virtual bool process_events() = 0;
};

}  // namespace chazhao
