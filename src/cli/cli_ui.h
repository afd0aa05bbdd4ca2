#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_shape.h"
#include "search/name_pattern.h"
#include "ui/ui.h"

namespace chazhao {

// What the command line put into the "window" before a command runs.
struct CliInput {
  std::vector<std::string> drives;  // ticked drive roots, in letter order
  // Left out on the command line, the boxes are empty (the window starts them with prompts).
  std::string query;
  std::string format;
  std::string category;
  std::string results;  // the results area's text before the command (from standard input)
  // --null: each result path ends with a NUL instead of a line break (for xargs -0), and so
  // does each line of text a content search shows.
  bool null_separated = false;
  // --native: result paths as the paths of the files on this system.
  bool native = false;
  // --count: the results area gets nothing but lines of failure, which go to standard error;
  // the number of results is written at the end.
  bool count_only = false;
  // --color: the match in each result highlighted: "always", "never", or "auto" (when
  // standard output is a terminal). What it matches: the query as the search looked for it,
  // or the pattern.
  std::string color = "never";
  std::string highlight_query;
  std::shared_ptr<const NamePattern> highlight_pattern;
  // The match is looked for in the whole line (the search within results), not only in the
  // name after the path's last separator.
  bool highlight_whole_line = false;
  // A content search: each line of text ends with a NUL under --null; after each path link,
  // this many lines come before the one whose match is highlighted (the sheet and cell).
  bool content_search = false;
  int lines_before_text = 0;
};

// The window as text: the results area goes to standard output exactly as it is written,
// each dialog to standard error as one line "[x,y] text" (a line break inside written as
// \n), and the progress bar to standard error only when that is a terminal. Where standard
// output or standard error is a terminal, control characters in what goes there are shown
// escaped (see terminal_text.h); piped, every byte stays as it is.
//
// A write that fails (a full disk, a closed stream, a reader that went away) loses the
// window, as a closed one would: nothing more is written, no dialog is shown, and the command
// ends early. The companion then fails with the reason (report_failed_write).
class CliUi : public Ui {
 public:
  explicit CliUi(CliInput input);
  CliUi(const CliUi&) = delete;
  CliUi& operator=(const CliUi&) = delete;
  ~CliUi() override;

  // While set, dialogs are swallowed (the start-up report that fills panll runs silently).
  bool swallow_dialogs = false;
  // Dialogs shown (not swallowed) so far.
  std::size_t dialogs_shown = 0;

  // Writes what the results area has received so far; also done before every dialog and at
  // the end, so standard output and standard error keep their order on one terminal.
  void flush();

  // The number of results, as --count prints it.
  void write_result_count(std::size_t count);

  // One line of the companion's own on standard error (after what is pending on standard
  // output). Allocates nothing, so it can tell that memory ran out.
  void write_error_line(std::string_view line);

  // False when every write succeeded. Otherwise true, after one line on standard error that
  // names the stream and the reason, e.g. "chazhao-cli: cannot write to standard output:
  // No space left on device".
  bool report_failed_write();

  void show_dialog(std::string_view text, int x, int y) override;
  void clear_results() override;
  void append_text(std::string_view text) override;
  void append_link_lines(std::string_view lines) override;
  void append_path_link(std::string_view path) override;
  // The text given before the command; what a command writes goes out and is not kept.
  // Once the window is lost, reads give empty text, as the Ui asks.
  std::string results_text() override { return window_lost() ? "" : input_.results; }
  std::string query_text() override { return window_lost() ? "" : input_.query; }
  std::string format_text() override { return window_lost() ? "" : input_.format; }
  std::string chosen_category() override { return window_lost() ? "" : input_.category; }
  std::vector<std::string> selected_drives() override {
    if (window_lost()) return {};
    return input_.drives;
  }
  void set_progress_maximum(double maximum) override;
  void set_progress_value(double value) override;
  void stop_progress() override;
  bool process_events() override { return !window_lost(); }
  // Lost once a write to standard output or standard error failed.
  bool window_lost() const override { return failed_write_error_ != 0; }

 private:
  void write_soon(std::string_view text);
  void write_shown(int descriptor, std::string_view bytes, bool to_terminal);
  void write_raw(int descriptor, std::string_view bytes);
  // Text bound for standard output, shown (escaped on a terminal) into pending_.
  void add_shown(std::string_view text);
  // A result path as it is shown: native when asked, its match highlighted.
  void add_result_path(std::string_view path);
  // `text` with its match highlighted.
  void add_highlighted(std::string_view text, std::size_t search_from);

  CliInput input_;
  std::optional<DriveFolders> drives_;  // with --native
  bool highlight_ = false;
  std::optional<PatternMatcher> matcher_;
  // Lines of text since the last path link; -1 before the first.
  int lines_since_link_ = -1;
  std::string native_;
  std::string pending_;
  bool output_to_terminal_ = false;
  bool errors_to_terminal_ = false;
  bool progress_shown_ = false;
  double progress_maximum_ = 0;
  int failed_write_error_ = 0;  // the errno of the first failed write, 0 while none failed
  int failed_descriptor_ = -1;
};

}  // namespace chazhao
