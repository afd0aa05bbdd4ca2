#pragma once

// Before tcl.h: its Tcl_StatBuf names struct __stat64, which sys/stat.h completes.
#include <sys/stat.h>
#include <tcl.h>

namespace chazhao {

// Makes the script libraries embedded in chazhao.exe Tcl's and Tk's libraries: registers a
// read-only file system that shows the archive's files under "<the exe's path>/", points
// tcl_library and tk_library there, takes the encodings from it and sets the system encoding
// from the environment. Call after Tcl_FindExecutable and before Tcl_Init. False when the
// archive cannot be read (the interpreter's result then says why).
bool install_script_library(Tcl_Interp* interp);

}  // namespace chazhao
