#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

struct Window;

// The clicks on the results area, with the words their bindings carry. A press at pixel
// (x, y) on a link line opens that line as open1 does; a content-search path line carries
// the key of its stored path (TkUi::stored_path), which open_file_link opens.
void open_clicked_line(Window& window, const std::vector<std::string>& args);
void open_stored_path(Window& window, const std::vector<std::string>& args);

// The binding of a link tag's double press (<Double-Button-1>): it does nothing, so that a
// double or triple click opens its line once.
extern const std::string_view repeated_press;

}  // namespace chazhao
