/*
 * Holds the Tk interpreter that the tests share, made on the first call and kept until the program
 * ends.
 */
#include "tk_session.h"

#include <gtest/gtest.h>
#include <tk.h>

#include <cstdlib>

#include "app/tcl_call.h"
#include "app/themes.h"
#include "app/tk_start.h"

namespace chazhao::testing {

Tcl_Interp* tk_session() {
  static Tcl_Interp* const interp = [] {
    // Tcl wants this call before the first interpreter is created.
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* created = Tcl_CreateInterp();
    if (!start_tk(created)) {
      ADD_FAILURE() << "Tk does not start (no display?): " << Tcl_GetStringResult(created);
      // No later test could run without Tk, so the whole program stops here.
      std::abort();
    }
    define_themes(created);
    return created;
  }();
  return interp;
}

std::string eval(Tcl_Interp* interp, const char* script) {
  const auto result = tcl_eval_fixed(interp, script);
  EXPECT_TRUE(result.has_value()) << script << "\n" << tcl_error_text(interp);
  return result.value_or("");
}

}  // namespace chazhao::testing
