#include "cli/cli_ui.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <poll.h>
#endif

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

// 0 once every byte is written, else the error that stopped it: a full disk, a reader that
// went away, a stream that was closed.
int write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
#ifndef _WIN32
    // A stream left non-blocking by whoever started us is waited for, not given up.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{descriptor, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
#endif
    return written < 0 ? errno : EIO;
  }
  return 0;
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

void CliUi::write_raw(int descriptor, std::string_view bytes) {
  if (failed_write_error_ != 0) return;
  failed_write_error_ = write_all(descriptor, bytes);
  if (failed_write_error_ != 0) failed_descriptor_ = descriptor;
}

// To a terminal, control characters are shown escaped; to a pipe or file, bytes go as they are.
void CliUi::write_shown(int descriptor, std::string_view bytes, bool to_terminal) {
  if (!to_terminal) return write_raw(descriptor, bytes);
  escape_for_terminal(bytes,
                      [this, descriptor](std::string_view piece) { write_raw(descriptor, piece); });
}

void CliUi::flush() {
  write_shown(STDOUT_FILENO, pending_, output_to_terminal_);
  pending_.clear();
}

bool CliUi::report_failed_write() {
  if (failed_write_error_ == 0) return false;
  const char* stream = failed_descriptor_ == STDOUT_FILENO ? "standard output" : "standard error";
  const std::string line = std::string("chazhao-cli: cannot write to ") + stream + ": " +
                           std::strerror(failed_write_error_) + "\n";
  // Where standard error itself failed, this goes nowhere either; the status still tells.
  write_all(STDERR_FILENO, line);
  return true;
}

void CliUi::write_error_line(std::string_view line) {
  flush();
  stop_progress();
  write_shown(STDERR_FILENO, line, errors_to_terminal_);
  write_raw(STDERR_FILENO, "\n");
}

void CliUi::write_soon(std::string_view text) {
  if (window_lost()) return;
  pending_ += text;
  if (pending_.size() >= flush_threshold_bytes) flush();
}

void CliUi::show_dialog(std::string_view text, int x, int y) {
  if (swallow_dialogs) return;
  flush();
  // After output that was lost, nothing more is said: above all no completion line.
  if (window_lost()) return;
  ++dialogs_shown;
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
  if (window_lost()) return;
  if (input_.null_separated) {
    // Every line break in the batch ends a line: names keep theirs mapped.
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos && !window_lost();
         end = lines.find('\n')) {
      pending_ += lines.substr(0, end);
      write_soon(std::string_view("\0", 1));
      lines.remove_prefix(end + 1);
    }
    return;
  }
  if (lines.size() >= direct_write_bytes && !output_to_terminal_) {
    if (!pending_.empty()) flush();
    write_raw(STDOUT_FILENO, lines);
    return;
  }
  write_soon(lines);
}

void CliUi::append_path_link(std::string_view path) {
  if (window_lost()) return;
  pending_ += path;
  write_soon(input_.null_separated ? std::string_view("\0", 1) : std::string_view("\n"));
}

void CliUi::set_progress_maximum(double maximum) {
  progress_maximum_ = maximum;
}

void CliUi::set_progress_value(double value) {
  if (!errors_to_terminal_) return;
  flush();
  write_raw(STDERR_FILENO,
            "\r" + number_text(value) + "/" + number_text(progress_maximum_) + "\x1b[K");
  progress_shown_ = !window_lost();
}

void CliUi::stop_progress() {
  if (!progress_shown_) return;
  write_raw(STDERR_FILENO, "\r\x1b[K");
  progress_shown_ = false;
}

}  // namespace chazhao
