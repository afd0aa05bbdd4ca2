#include "cli/cli_ui.h"

#include <unistd.h>

#include <cstdio>

#include "cli/terminal_text.h"

namespace chazhao {

namespace {

// Results leave in large writes: a million lines must not cost a million system calls.
constexpr std::size_t flush_threshold_bytes = 1 << 20;
// A batch of lines at least this large goes out as it is, after what waits before it. Copied,
// it would also fault in the buffer's pages as they are first written, which on a virtual
// machine cost more than the copy: a search printing 1.4 MB spent a tenth of its time there.
// Result pieces cut by the lines of names fetched from the memo are often smaller than a piece
// of 32 KiB: with 16 KiB here, a search of 8,557 hits took 1.05 to 1.13 times as long.
constexpr std::size_t direct_write_bytes = 8 << 10;

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return;  // a closed pipe: nobody reads any more
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// To a terminal, control characters are shown escaped; to a pipe or file, bytes go as they are.
void write_shown(int descriptor, std::string_view bytes, bool to_terminal) {
  if (!to_terminal) return write_all(descriptor, bytes);
  escape_for_terminal(bytes,
                      [descriptor](std::string_view piece) { write_all(descriptor, piece); });
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

CliUi::CliUi(CliInput input)
    : input_(std::move(input)),
      output_to_terminal_(::isatty(STDOUT_FILENO) == 1),
      errors_to_terminal_(::isatty(STDERR_FILENO) == 1) {
  pending_.reserve(flush_threshold_bytes + 4096);
}

CliUi::~CliUi() {
  stop_progress();
  flush();
}

void CliUi::flush() {
  write_shown(STDOUT_FILENO, pending_, output_to_terminal_);
  pending_.clear();
}

void CliUi::write_error_line(std::string_view line) {
  flush();
  stop_progress();
  write_shown(STDERR_FILENO, line, errors_to_terminal_);
  write_all(STDERR_FILENO, "\n");
}

void CliUi::write_soon(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= flush_threshold_bytes) flush();
}

void CliUi::show_dialog(std::string_view text, int x, int y) {
  if (swallow_dialogs) return;
  ++dialogs_shown;
  flush();
  std::string line = "[" + std::to_string(x) + "," + std::to_string(y) + "] ";
  for (char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  line += '\n';
  write_shown(STDERR_FILENO, line, errors_to_terminal_);
}

void CliUi::clear_results() {
  input_.results.clear();
}

void CliUi::append_text(std::string_view text) {
  write_soon(text);
}

void CliUi::append_link_lines(std::string_view lines) {
  if (input_.null_separated) {
    // Every line break in the batch ends a line: names keep theirs mapped.
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos;
         end = lines.find('\n')) {
      pending_ += lines.substr(0, end);
      write_soon(std::string_view("\0", 1));
      lines.remove_prefix(end + 1);
    }
    return;
  }
  if (lines.size() >= direct_write_bytes && !output_to_terminal_) {
    if (!pending_.empty()) flush();
    write_all(STDOUT_FILENO, lines);
    return;
  }
  write_soon(lines);
}

void CliUi::append_path_link(std::string_view path) {
  pending_ += path;
  write_soon(input_.null_separated ? std::string_view("\0", 1) : std::string_view("\n"));
}

void CliUi::set_progress_maximum(double maximum) {
  progress_maximum_ = maximum;
}

void CliUi::set_progress_value(double value) {
  if (!errors_to_terminal_) return;
  flush();
  write_all(STDERR_FILENO,
            "\r" + number_text(value) + "/" + number_text(progress_maximum_) + "\x1b[K");
  progress_shown_ = true;
}

void CliUi::stop_progress() {
  if (!progress_shown_) return;
  write_all(STDERR_FILENO, "\r\x1b[K");
  progress_shown_ = false;
}

}  // namespace chazhao
