#include "cli/cli_ui.h"

#include <unistd.h>

#include <cstdio>

namespace chazhao {

namespace {

// Results leave in large writes: a million lines must not cost a million system calls.
constexpr std::size_t flush_threshold_bytes = 1 << 20;

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) return;  // a closed pipe: nobody reads any more
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

}  // namespace

CliUi::CliUi(CliInput input)
    : input_(std::move(input)), progress_to_terminal_(::isatty(STDERR_FILENO) == 1) {
  pending_.reserve(flush_threshold_bytes + 4096);
}

CliUi::~CliUi() {
  stop_progress();
  flush();
}

void CliUi::flush() {
  write_all(STDOUT_FILENO, pending_);
  pending_.clear();
}

void CliUi::write_soon(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= flush_threshold_bytes) flush();
}

void CliUi::show_dialog(std::string_view text, int x, int y) {
  if (swallow_dialogs) return;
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
  write_all(STDERR_FILENO, line);
}

void CliUi::clear_results() {
  input_.results.clear();
}

void CliUi::append_text(std::string_view text) {
  write_soon(text);
}

void CliUi::append_link_lines(std::string_view lines) {
  if (pending_.empty() && lines.size() >= flush_threshold_bytes) {
    write_all(STDOUT_FILENO, lines);  // a big batch goes out as it is, without a copy
    return;
  }
  write_soon(lines);
}

void CliUi::append_path_link(std::string_view path) {
  pending_ += path;
  write_soon("\n");
}

void CliUi::set_progress_maximum(double maximum) {
  progress_maximum_ = maximum;
}

void CliUi::set_progress_value(double value) {
  if (!progress_to_terminal_) return;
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
