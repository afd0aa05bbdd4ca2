#include "app/tk_results_area.h"

#include <charconv>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/window_paths.h"
#include "results/result_actions.h"

// The results area as Tk holds it: what TkUi writes into it and reads back, and what a click
// on one of its links runs.

namespace chazhao {
namespace {

// Bytes per insert call, about 4000 result lines: few calls keep a million lines usable, and
// the pieces stay small enough that no single Tcl string grows large.
constexpr std::size_t bytes_per_insert = 256 * 1024;

constexpr std::string_view path_link_start = "chazhao_path_link_start";

}  // namespace

// The second press of a double click, and every later one of a triple click, runs the
// binding of the tag's repeated press, not that of a single one: the first press opened the
// line, and the others open nothing.
const std::string_view repeated_press = "# the first press of this click opened the line";

namespace {

std::optional<long> whole_number(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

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
  if (window_lost()) return;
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
  call({output_window_path, "tag", "bind", path, "<Double-Button-1>", repeated_press});
  call({output_window_path, "insert", "end", "\n"});
}

std::optional<std::string> TkUi::stored_path(std::size_t key) const {
  if (key >= stored_paths_.size()) return std::nullopt;
  return stored_paths_[key];
}

std::string TkUi::results_text() {
  return text_of(output_window_path);
}

std::optional<std::string> TkUi::line_at(long x, long y) {
  const std::string at = "@" + std::to_string(x) + "," + std::to_string(y);
  // Link lines carry the tag on their line break too; a press there, right of the line's
  // last character, is a press on no character of the line.
  if (call({output_window_path, "compare", at, "==", at + " lineend"}) != "0") {
    return std::nullopt;
  }
  return call({output_window_path, "get", at + " linestart", at + " lineend"});
}

void open_clicked_line(Window& window, const std::vector<std::string>& args) {
  if (args.size() != 2) return;
  const auto x = whole_number(args[0]);
  const auto y = whole_number(args[1]);
  if (!x || !y) return;
  if (const auto line = window.ui.line_at(*x, *y)) open1(window.state, window.ui, *line);
}

void open_stored_path(Window& window, const std::vector<std::string>& args) {
  if (args.size() != 1) return;
  const auto key = whole_number(args[0]);
  if (!key || *key < 0) return;
  if (auto path = window.ui.stored_path(static_cast<std::size_t>(*key))) {
    open_file_link(window.state, window.ui, *path);
  }
}

}  // namespace chazhao
