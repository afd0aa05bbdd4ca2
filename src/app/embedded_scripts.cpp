#include "app/embedded_scripts.h"

// CHAZHAO_THEME_PROCS and CHAZHAO_CURSOR_PROCS are the paths of the .tcl files at build time
// (see src/app/CMakeLists.txt); the assembler copies their bytes into the read-only data.
#define CHAZHAO_STRINGIFY_(x) #x
#define CHAZHAO_STRINGIFY(x) CHAZHAO_STRINGIFY_(x)
// COFF's assembler has no .previous: the code section is named again instead.
#ifdef _WIN32
#define CHAZHAO_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#define CHAZHAO_BACK_TO_CODE ".text\n"
#else
#define CHAZHAO_READ_ONLY_SECTION ".section .rodata\n"
#define CHAZHAO_BACK_TO_CODE ".previous\n"
#endif
asm(CHAZHAO_READ_ONLY_SECTION
    ".globl chazhao_theme_procs\n"
    "chazhao_theme_procs:\n"
    ".incbin \"" CHAZHAO_STRINGIFY(CHAZHAO_THEME_PROCS) "\"\n"
    ".byte 0\n"
    ".globl chazhao_cursor_procs\n"
    "chazhao_cursor_procs:\n"
    ".incbin \"" CHAZHAO_STRINGIFY(CHAZHAO_CURSOR_PROCS) "\"\n"
    ".byte 0\n"
    CHAZHAO_BACK_TO_CODE);
extern "C" const char chazhao_theme_procs[] asm("chazhao_theme_procs");
extern "C" const char chazhao_cursor_procs[] asm("chazhao_cursor_procs");

namespace chazhao {

const char* theme_procs_script() {
  return chazhao_theme_procs;
}

const char* cursor_procs_script() {
  return chazhao_cursor_procs;
}

}  // namespace chazhao
