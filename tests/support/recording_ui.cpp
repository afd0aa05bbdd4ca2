/*
 * Stands in for the window by storing what commands write and answering their questions from
 * fields the test has set. Each overridden call defined here first goes through open_for_call,
 * which counts it and decides whether the window is still there. Once closed_ is set it stays set:
 * later writes change nothing and later questions get empty answers, while the calls are still
 * counted.
 */
#include "support/recording_ui.h"

namespace chazhao::testing {

namespace {
std::string number_text(double value) {
  std::string text = std::to_string(value);
  // to_string gives six decimals: 3 becomes "3.000000", then "3.", then "3", while 0.5 ends as
  // "0.5". The zeros of 100 survive because the trimming stops at the point.
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

bool RecordingUi::open_for_call() {
  if (on_call) on_call();
  ++calls;
  // The closing call is itself refused: with close_at_call 3, calls 1 and 2 take effect and the
  // third does not.
  if (calls == close_at_call) closed_ = true;
  return !closed_;
}

void RecordingUi::show_dialog(std::string_view text, int x, int y) {
  if (!open_for_call()) return;
  dialogs.push_back({std::string(text), x, y});
}

void RecordingUi::clear_results() {
  if (!open_for_call()) return;
  results.clear();
}

void RecordingUi::append_text(std::string_view text) {
  if (!open_for_call()) return;
  results += text;
}

void RecordingUi::append_link_lines(std::string_view lines) {
  if (!open_for_call()) return;
  results += lines;
  // "a\nb\n" is stored as "a" and "b", without the newlines, while results keeps the text as
  // given.
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    link_lines.emplace_back(lines.substr(start, end - start));
    start = end + 1;
  }
}

void RecordingUi::append_path_link(std::string_view path) {
  if (!open_for_call()) return;
  results += path;
  results += '\n';
  path_links.emplace_back(path);
}

void RecordingUi::set_progress_maximum(double maximum) {
  if (!open_for_call()) return;
  progress_maximum = maximum;
  progress_log.push_back("max " + number_text(maximum));
}

void RecordingUi::set_progress_value(double value) {
  if (!open_for_call()) return;
  progress_value = value;
  progress_log.push_back("value " + number_text(value));
}

void RecordingUi::stop_progress() {
  if (!open_for_call()) return;
  // Only the value returns to 0; progress_maximum keeps what was last set.
  progress_value = 0;
  progress_log.emplace_back("stop");
}

std::string RecordingUi::results_text() {
  return open_for_call() ? results : std::string();
}

std::string RecordingUi::query_text() {
  return open_for_call() ? query : std::string();
}

std::string RecordingUi::format_text() {
  return open_for_call() ? format : std::string();
}

std::string RecordingUi::chosen_category() {
  return open_for_call() ? category : std::string();
}

std::vector<std::string> RecordingUi::selected_drives() {
  return open_for_call() ? ticked : std::vector<std::string>();
}

bool RecordingUi::process_events() {
  if (!open_for_call()) return false;
  ++events_processed;
  // The callback may run a nested command whose own calls count too and may close the window, so
  // closed_ is read again afterwards.
  if (on_process_events && !on_process_events()) closed_ = true;
  return !closed_;
}

std::vector<std::string> RecordingUi::dialog_texts() const {
  std::vector<std::string> texts;
  for (const auto& d : dialogs) texts.push_back(d.text);
  return texts;
}

}  // namespace chazhao::testing
