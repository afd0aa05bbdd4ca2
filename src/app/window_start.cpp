/*
 * Starts Tk, then the themes, then the window; a failed Tk start returns before any theme call.
 */
#include "app/window_start.h"

#include "app/themes.h"
#include "app/tk_start.h"

namespace chazhao {

std::unique_ptr<Window> start_window(Tcl_Interp* interp, std::string_view theme) {
  if (!start_tk(interp)) return nullptr;
  define_themes(interp);
  apply_start_up_theme(interp, theme);
  return build_window(interp);
}

}  // namespace chazhao
