#pragma once

// What the checks on a display of their own share: a script's result, and the main window
// built in each of the program's themes in turn.

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "app/main_window.h"
#include "app/tcl_call.h"
#include "app/themes.h"
#include "app/tk_start.h"
#include "support/working_directory.h"

namespace chazhao::testing {

inline std::string eval(Tcl_Interp* interp, const std::string& script) {
  const auto result = tcl_eval_fixed(interp, script.c_str());
  EXPECT_TRUE(result.has_value()) << script << "\n" << tcl_error_text(interp);
  return result.value_or("");
}

// First `display_is_right(probe)` looks at the display through an interpreter of its own, to
// be sure it is the one the check is for; then `check(interp, theme)` runs on the main window
// built in each theme, each in a fresh interpreter.
template <typename DisplayCheck, typename Check>
void in_every_theme(DisplayCheck display_is_right, Check check) {
  WorkingDirectory working_directory;
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* probe = Tcl_CreateInterp();
  ASSERT_TRUE(start_tk(probe));
  display_is_right(probe);
  define_themes(probe);
  const auto themes = theme_names(probe);
  Tcl_DeleteInterp(probe);
  if (::testing::Test::HasFatalFailure()) return;

  for (const std::string& theme : themes) {
    SCOPED_TRACE(theme);
    Tcl_Interp* interp = Tcl_CreateInterp();
    ASSERT_TRUE(start_tk(interp));
    define_themes(interp);
    ASSERT_TRUE(apply_theme(interp, theme));
    auto window = build_window(interp);
    ASSERT_NE(window, nullptr);
    check(interp, theme);
    Tcl_DeleteInterp(interp);
    window.reset();
  }
}

}  // namespace chazhao::testing
