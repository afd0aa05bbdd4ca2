#pragma once

#include <tcl.h>

#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// The program's own colour themes. Each one styles what the window uses:
//   success.Link.TButton, primary.TButton, secondary.TRadiobutton,
//   striped.Horizontal.TProgressbar, Bordered.TFrame, TFrame, TLabel, TCheckbutton, TCombobox,
//   TScrollbar, TButton, TEntry, and TextArea (the colours of the classic text widgets);
//   the classic text widgets, list boxes and toplevels follow the active theme too. The
//   toolkit's own themes get the row styles (the first five) and TextArea as well.
// Call once after Tk_Init and before the window is built.
void define_themes(Tcl_Interp* interp);

// Makes `name` the active theme and redraws the whole window in it at once.
// False, with nothing changed, when there is no theme of that name.
bool apply_theme(Tcl_Interp* interp, std::string_view name);

// The theme of a first start, and of a theme file that names no theme there is.
inline constexpr std::string_view default_theme_name = "vapor";

// The start-up choice: `name` (from the theme file) when there is such a theme, otherwise
// default_theme_name. Returns the theme now active.
std::string apply_start_up_theme(Tcl_Interp* interp, std::string_view name);

// Every theme the toolkit knows (ours and its own), in the toolkit's order.
std::vector<std::string> theme_names(Tcl_Interp* interp);

std::string active_theme(Tcl_Interp* interp);

}  // namespace chazhao
