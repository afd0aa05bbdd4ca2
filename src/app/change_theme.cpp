#include "app/change_theme.h"

#include "app/main_window.h"
#include "app/tcl_call.h"
#include "app/theme_file.h"
#include "app/themes.h"

namespace chazhao {

void change_theme(Tcl_Interp* interp, std::string_view combobox_path) {
  const auto name = tcl_call(interp, {combobox_path, "get"});
  if (!name) {
    return;
  }
  // Only a theme that really applied is remembered: the file never names one the next
  // start could not use.
  if (!apply_theme(interp, *name)) {
    return;
  }
  if (!keep_natural_size_as_minimum(interp)) {
    return;
  }
  // A failed window call ends the command before anything outside the window changes, as
  // in every command (ui/ui.h).
  if (!tcl_call(interp, {combobox_path, "selection", "clear"})) {
    return;
  }
  write_theme_name(*name);
}

}  // namespace chazhao
