#include "app/tk_ui.h"

#include <algorithm>
#include <string>

#include "app/message_dialog.h"
#include "app/tcl_call.h"
#include "app/window_paths.h"

namespace chazhao {
namespace {

// Bytes per insert call, about 4000 result lines: few calls keep a million lines usable, and
// the pieces stay small enough that no single Tcl string grows large.
constexpr std::size_t bytes_per_insert = 256 * 1024;

constexpr std::string_view path_link_start = "chazhao_path_link_start";

}  // namespace

TkUi::TkUi(Tcl_Interp* interp, std::vector<std::string> drives)
    : interp_(interp), drives_(std::move(drives)) {}

bool TkUi::window_alive() const {
  return tk_window_alive(interp_);
}

std::optional<std::string> TkUi::call(std::initializer_list<std::string_view> words) {
  return call(std::span<const std::string_view>(words.begin(), words.size()));
}

std::optional<std::string> TkUi::call(std::span<const std::string_view> words) {
  if (!usable()) return std::nullopt;
  auto result = tcl_call(interp_, words);
  if (!result) command_failed = true;
  return result;
}

std::string TkUi::text_of(std::string_view widget) {
  return call({widget, "get", "1.0", "end-1c"}).value_or(std::string());
}

void TkUi::show_dialog(std::string_view text, int x, int y) {
  if (!usable()) return;
  show_message_dialog(interp_, text, x, y);
}

void TkUi::clear_results() {
  call({output_window_path, "delete", "1.0", "end"});
}

void TkUi::append_text(std::string_view text) {
  call({output_window_path, "insert", "end", text});
}

void TkUi::append_link_lines(std::string_view lines) {
  // A batch goes in as one piece of text with one range of the tag, line breaks included:
  // the text widget spends about as long on each extra piece or tag boundary as on a
  // thousand characters, so a tag range per line made 100,000 lines take seconds. The
  // click handler treats the line break as untagged (see open_clicked_line).
  while (!lines.empty()) {
    std::size_t end = lines.size();
    if (end > bytes_per_insert) {
      const std::size_t line_end = lines.find('\n', bytes_per_insert);
      if (line_end != std::string_view::npos) end = line_end + 1;
    }
    if (!call({output_window_path, "insert", "end", lines.substr(0, end), "link"})) return;
    lines.remove_prefix(end);
  }
}

void TkUi::append_path_link(std::string_view path) {
  if (!usable()) return;
  auto found = key_of_path_.find(path);
  std::size_t key = 0;
  if (found != key_of_path_.end()) {
    key = found->second;
  } else {
    key = stored_paths_.size();
    stored_paths_.emplace_back(path);
    key_of_path_.emplace(std::string(path), key);
  }
  // The tag is added between a mark and the end rather than passed as the tag list of
  // insert: a path with blanks or braces would read as several tags there.
  call({output_window_path, "mark", "set", path_link_start, "end-1c"});
  call({output_window_path, "mark", "gravity", path_link_start, "left"});
  call({output_window_path, "insert", "end", path});
  call({output_window_path, "tag", "add", path, path_link_start, "end-1c"});
  call({output_window_path, "tag", "add", "path_link", path_link_start, "end-1c"});
  call(link_look_of(path));
  call({output_window_path, "tag", "bind", path, "<Button-1>",
        "chazhao_open_file_link " + std::to_string(key)});
  call({output_window_path, "insert", "end", "\n"});
}

std::optional<std::string> TkUi::stored_path(std::size_t key) const {
  if (key >= stored_paths_.size()) return std::nullopt;
  return stored_paths_[key];
}

std::string TkUi::results_text() {
  return text_of(output_window_path);
}
std::string TkUi::query_text() {
  return text_of(input_window_path);
}
std::string TkUi::format_text() {
  return text_of(geshi_window_path);
}

std::string TkUi::chosen_category() {
  if (!usable()) return {};
  return tcl_get_var(interp_, category_variable).value_or(std::string());
}

std::vector<std::string> TkUi::selected_drives() {
  std::vector<std::string> selected;
  if (!usable()) return selected;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    const std::string name = std::string(drive_variables) + "(" + std::to_string(i) + ")";
    if (tcl_get_var(interp_, name) == "1") selected.push_back(drives_[i]);
  }
  return selected;
}

void TkUi::set_progress_maximum(double maximum) {
  call({progress_path, "configure", "-maximum", std::to_string(maximum)});
}

void TkUi::set_progress_value(double value) {
  call({progress_path, "configure", "-value", std::to_string(value)});
}

void TkUi::stop_progress() {
  call({progress_path, "stop"});
  call({progress_path, "configure", "-value", "0"});
}

bool TkUi::process_events() {
  if (!usable()) return false;
  tcl_run_pending_events(interp_);
  return usable();
}

}  // namespace chazhao
