#include "support/recording_ui.h"

namespace chazhao::testing {

namespace {
std::string number_text(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}
}  // namespace

void RecordingUi::show_dialog(std::string_view text, int x, int y) {
  dialogs.push_back({std::string(text), x, y});
}

void RecordingUi::clear_results() {
  results.clear();
}

void RecordingUi::append_text(std::string_view text) {
  results += text;
}

void RecordingUi::append_link_lines(std::string_view lines) {
  results += lines;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    link_lines.emplace_back(lines.substr(start, end - start));
    start = end + 1;
  }
}

void RecordingUi::append_path_link(std::string_view path) {
  results += path;
  results += '\n';
  path_links.emplace_back(path);
}

void RecordingUi::set_progress_maximum(double maximum) {
  progress_maximum = maximum;
  progress_log.push_back("max " + number_text(maximum));
}

void RecordingUi::set_progress_value(double value) {
  progress_value = value;
  progress_log.push_back("value " + number_text(value));
}

void RecordingUi::stop_progress() {
  progress_value = 0;
  progress_log.emplace_back("stop");
}

bool RecordingUi::process_events() {
  ++events_processed;
  return on_process_events ? on_process_events() : true;
}

std::vector<std::string> RecordingUi::dialog_texts() const {
  std::vector<std::string> texts;
  for (const auto& d : dialogs) texts.push_back(d.text);
  return texts;
}

}  // namespace chazhao::testing
