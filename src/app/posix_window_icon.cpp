#include <cstddef>
#include <span>

#include "app/embedded_file.h"
#include "app/tcl_call.h"
#include "app/window_icon.h"

// The icon at two sizes, from the PNG files.
CHAZHAO_EMBED_FILE(chazhao_icon_48, CHAZHAO_ICON_48);
CHAZHAO_EMBED_FILE(chazhao_icon_128, CHAZHAO_ICON_128);

namespace chazhao {

bool set_window_icon(Tcl_Interp* interp) {
  // The bytes travel in variables that a fixed script reads; -default gives the icon to the
  // dialogs too.
  const bool ok =
      tcl_set_bytes_var(interp, "chazhao_icon_48", {chazhao_icon_48_begin, chazhao_icon_48_end}) &&
      tcl_set_bytes_var(interp, "chazhao_icon_128",
                        {chazhao_icon_128_begin, chazhao_icon_128_end}) &&
      tcl_eval_fixed(interp,
                     "wm iconphoto . -default"
                     " [image create photo chazhao_icon_48 -format png -data $chazhao_icon_48]"
                     " [image create photo chazhao_icon_128 -format png -data $chazhao_icon_128]")
          .has_value();
  tcl_unset_var(interp, "chazhao_icon_48");
  tcl_unset_var(interp, "chazhao_icon_128");
  return ok;
}

}  // namespace chazhao
