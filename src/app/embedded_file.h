#pragma once

#include <cstddef>

// Files the program carries inside itself (its Tcl procedures, its icon, on Windows the
// script library): CHAZHAO_EMBED_FILE(name, PATH) has the assembler copy the bytes of the file
// at PATH, a macro that src/app/CMakeLists.txt defines as the file's path at build time, into
// the read-only data, as name_begin up to name_end, with one NUL after them so that a text
// file can be read as a C string too.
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
#define CHAZHAO_EMBED_FILE(name, path)                                                        \
  asm(CHAZHAO_READ_ONLY_SECTION ".balign 16\n"                                              \
                                ".globl " #name "_begin\n" #name "_begin:\n"                  \
                                ".incbin \"" CHAZHAO_STRINGIFY(path) "\"\n"                   \
                                ".globl " #name "_end\n" #name "_end:\n"                      \
                                ".byte 0\n" CHAZHAO_BACK_TO_CODE); \
  extern "C" const std::byte name##_begin[] asm(#name "_begin");                              \
  extern "C" const std::byte name##_end[] asm(#name "_end")
