/*
 * Turns the program's requests into Tcl commands on the live window and hands back what the
 * widgets and variables hold. Requests pass through call or read_var, which do nothing once
 * window_lost() is true and set command_failed when Tcl refuses. One failure therefore silences
 * the rest of the running command: setters have no effect, and the text getters return empty
 * strings. Closing and event handling go to Tcl directly and then ask again whether the window is
 * still there.
 */
#include "app/tk_ui.h"

#include <algorithm>
#include <string>

#include "app/close_request.h"
#include "app/message_dialog.h"
#include "app/tcl_call.h"
#include "app/window_paths.h"

namespace chazhao {

TkUi::TkUi(Tcl_Interp* interp, std::vector<std::string> drives)
    : interp_(interp), drives_(std::move(drives)) {}

bool TkUi::window_alive() const {
  return tk_window_alive(interp_);
}

std::optional<std::string> TkUi::call(std::initializer_list<std::string_view> words) {
  return call(std::span<const std::string_view>(words.begin(), words.size()));
}

std::optional<std::string> TkUi::call(std::span<const std::string_view> words) {
  if (window_lost()) return std::nullopt;
  auto result = tcl_call(interp_, words);
  if (!result) command_failed = true;
  return result;
}

// The window's variables exist from the moment it is built: one that cannot be read is a
// failed call like any other.
std::optional<std::string> TkUi::read_var(std::string_view name) {
  if (window_lost()) return std::nullopt;
  auto value = tcl_get_var(interp_, name);
  if (!value) command_failed = true;
  return value;
}

std::string TkUi::text_of(std::string_view widget) {
  // A text widget keeps a line break of its own at the end; "end-1c" leaves it out, so an empty
  // box reads as "".
  return call({widget, "get", "1.0", "end-1c"}).value_or(std::string());
}

void TkUi::show_dialog(std::string_view text, int x, int y) {
  if (window_lost()) return;
  if (!show_message_dialog(interp_, text, x, y)) command_failed = true;
}

std::string TkUi::query_text() {
  return text_of(input_window_path);
}
std::string TkUi::format_text() {
  return text_of(geshi_window_path);
}

std::string TkUi::chosen_category() {
  return read_var(category_variable).value_or(std::string());
}

std::vector<std::string> TkUi::selected_drives() {
  std::vector<std::string> selected;
  for (std::size_t i = 0; i < drives_.size(); ++i) {
    // The key is the drive's position in drives_, so the first drive's box is element "(0)"; the
    // window must be built from the same order.
    const std::string name = std::string(drive_variables) + "(" + std::to_string(i) + ")";
    if (read_var(name) == "1") selected.push_back(drives_[i]);
  }
  // A read that fails halfway would leave a partial list that looks like a real choice, so none is
  // reported.
  if (window_lost()) selected.clear();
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

bool TkUi::notice_close() {
  if (window_lost()) return false;
  // As Tk answers the request when it reads it: the main window goes, and the program ends
  // once the command has.
  if (take_close_request(interp_)) tcl_call(interp_, {"destroy", "."});
  // Asked afresh, because the result of destroy is not looked at.
  return !window_lost();
}

bool TkUi::process_events() {
  if (window_lost()) return false;
  tcl_run_pending_events(interp_);
  // The events just run may have closed the window, so the earlier check no longer counts.
  return !window_lost();
}

}  // namespace chazhao
