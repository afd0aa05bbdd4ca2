/*
 * Embeds two Tcl files at build time and hands out pointers into that static data.
 */
#include "app/embedded_scripts.h"

#include <cstddef>

#include "app/embedded_file.h"

CHAZHAO_EMBED_FILE(chazhao_theme_procs, CHAZHAO_THEME_PROCS);
CHAZHAO_EMBED_FILE(chazhao_cursor_procs, CHAZHAO_CURSOR_PROCS);

namespace chazhao {

const char* theme_procs_script() {
  // A NUL byte inside the file would end the C string early.
  return reinterpret_cast<const char*>(chazhao_theme_procs_begin);
}

const char* cursor_procs_script() {
  return reinterpret_cast<const char*>(chazhao_cursor_procs_begin);
}

}  // namespace chazhao
