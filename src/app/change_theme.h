#pragma once

#include <tcl.h>

#include <string_view>

namespace chazhao {

// The theme combobox's <<ComboboxSelected>> handler: applies the theme the combobox now
// shows, clears the highlight of its text and remembers the choice in the theme file.
// A theme file that cannot be written leaves the theme applied and shows nothing.
void change_theme(Tcl_Interp* interp, std::string_view combobox_path);

}  // namespace chazhao
