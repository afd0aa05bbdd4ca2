#pragma once

#include <string_view>

#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// What the results area's own actions do, whichever window shows the area: clearing it, and
// opening what a clicked line names. The Tk area that draws the lines and binds the clicks is
// app/tk_results_area.cpp.

// Removes all text from the results area; tag looks and click bindings stay.
void clear_text(Ui& ui);

// Opens `file_path` (an index-shaped path) with the desktop's default handler when it
// exists as a file or folder; otherwise shows message 0.
void open_file(AppState& state, Ui& ui, std::string_view file_path);
// Click action of a content-search path line: opens its stored path.
void open_file_link(AppState& state, Ui& ui, std::string_view file_path);
// Click action of lines tagged `link`: opens the current text of the clicked line.
void open1(AppState& state, Ui& ui, std::string_view line_text);

}  // namespace chazhao
