#include <cstddef>
#include <span>

#include "app/tcl_call.h"
#include "app/window_icon.h"

// The icon at two sizes: CHAZHAO_ICON_48 and CHAZHAO_ICON_128 are the paths of the PNG files
// at build time (see src/app/CMakeLists.txt); the assembler copies their bytes into the
// read-only data.
#define CHAZHAO_STRINGIFY_(x) #x
#define CHAZHAO_STRINGIFY(x) CHAZHAO_STRINGIFY_(x)
asm(".section .rodata\n"
    ".balign 16\n"
    "chazhao_icon_48_begin:\n"
    ".incbin \"" CHAZHAO_STRINGIFY(CHAZHAO_ICON_48) "\"\n"
    "chazhao_icon_48_end:\n"
    "chazhao_icon_128_begin:\n"
    ".incbin \"" CHAZHAO_STRINGIFY(CHAZHAO_ICON_128) "\"\n"
    "chazhao_icon_128_end:\n"
    ".previous\n");
extern "C" const std::byte chazhao_icon_48_begin[] asm("chazhao_icon_48_begin");
extern "C" const std::byte chazhao_icon_48_end[] asm("chazhao_icon_48_end");
extern "C" const std::byte chazhao_icon_128_begin[] asm("chazhao_icon_128_begin");
extern "C" const std::byte chazhao_icon_128_end[] asm("chazhao_icon_128_end");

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
