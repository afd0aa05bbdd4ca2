#include "cli/cli_ui.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <poll.h>
#endif

#include "cli/terminal_text.h"
#include "platform/drives.h"
#include "platform/path_text.h"
#include "search/match_span.h"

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

// How grep marks a match: bold red, and the line's end erased after it so that a background
// colour never runs on.
constexpr std::string_view match_start = "\x1b[01;31m\x1b[K";
constexpr std::string_view match_end = "\x1b[m\x1b[K";

}  // namespace

CliUi::CliUi(CliInput input)
    : input_(std::move(input)),
      output_to_terminal_(::isatty(STDOUT_FILENO) == 1),
      errors_to_terminal_(::isatty(STDERR_FILENO) == 1) {
  pending_.reserve(flush_threshold_bytes + 4096);
  if (input_.native) drives_ = look_up_drives(probe_drives());
  highlight_ = input_.color == "always" || (input_.color == "auto" && output_to_terminal_);
  if (input_.highlight_pattern) {
    matcher_.emplace(*input_.highlight_pattern);
  } else if (input_.highlight_query.empty()) {
    highlight_ = false;  // the empty query is in every text, nowhere in particular
  }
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
  // Already shown as it goes out (add_shown).
  write_raw(STDOUT_FILENO, pending_);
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

void CliUi::write_result_count(std::size_t count) {
  write_soon(std::to_string(count) + "\n");
}

void CliUi::add_shown(std::string_view text) {
  if (!output_to_terminal_) {
    pending_ += text;
    return;
  }
  escape_for_terminal(text, [this](std::string_view piece) { pending_ += piece; });
}

void CliUi::add_highlighted(std::string_view text, std::size_t search_from) {
  const auto span = first_match_in(text.substr(search_from), input_.highlight_query,
                                   matcher_ ? &*matcher_ : nullptr);
  if (!span) return add_shown(text);
  add_shown(text.substr(0, search_from + span->begin));
  pending_ += match_start;
  add_shown(text.substr(search_from + span->begin, span->end - span->begin));
  pending_ += match_end;
  add_shown(text.substr(search_from + span->end));
}

void CliUi::add_result_path(std::string_view path) {
  std::string_view shown = path;
  char separator = '/';
  if (drives_) {
    // A line that is no result path (the search within results reads any text) stays.
    if (auto native = native_path_text(path, *drives_)) {
#ifdef _WIN32
      separator = '\\';
      native_ = std::move(*native);
#else
      // On a terminal its bytes are shown as a name's are: a byte that is no UTF-8 escaped.
      native_ = output_to_terminal_ ? name_from_bytes(*native) : std::move(*native);
#endif
      shown = native_;
    }
  }
  if (!highlight_) return add_shown(shown);
  std::size_t name_at = 0;
  if (!input_.highlight_whole_line) {
    const std::size_t last = shown.rfind(separator);
    name_at = last == std::string_view::npos ? 0 : last + 1;
  }
  add_highlighted(shown, name_at);
}

void CliUi::write_error_line(std::string_view line) {
  flush();
  stop_progress();
  write_shown(STDERR_FILENO, line, errors_to_terminal_);
  write_raw(STDERR_FILENO, "\n");
}

void CliUi::write_soon(std::string_view text) {
  if (window_lost()) return;
  add_shown(text);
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
  if (window_lost()) return;
  if (input_.count_only) {
    // Only lines of failure come here then: standard output keeps the number alone.
    flush();
    write_shown(STDERR_FILENO, text, errors_to_terminal_);
    return;
  }
  if (lines_since_link_ >= 0) ++lines_since_link_;
  const bool text_line = lines_since_link_ > input_.lines_before_text;
  std::string_view line = text;
  const bool ended = input_.content_search && input_.null_separated && line.ends_with('\n');
  if (ended) line.remove_suffix(1);
  if (highlight_ && text_line) {
    add_highlighted(line, 0);
  } else {
    add_shown(line);
  }
  write_soon(ended ? std::string_view("\0", 1) : std::string_view());
}

void CliUi::append_link_lines(std::string_view lines) {
  if (window_lost()) return;
  if (input_.null_separated || drives_ || highlight_) {
    // Every line break in the batch ends a line: names keep theirs mapped.
    const std::string_view end_of_line =
        input_.null_separated ? std::string_view("\0", 1) : std::string_view("\n");
    for (std::size_t end = lines.find('\n'); end != std::string_view::npos && !window_lost();
         end = lines.find('\n')) {
      add_result_path(lines.substr(0, end));
      write_soon(end_of_line);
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
  add_result_path(path);
  write_soon(input_.null_separated ? std::string_view("\0", 1) : std::string_view("\n"));
  lines_since_link_ = 0;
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
