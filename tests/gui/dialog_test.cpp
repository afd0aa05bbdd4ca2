#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "messages/messages.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;

// Waits for the dialog to show and take the grab, notes what it shows, then dismisses it the
// given way. Return runs the dialog's own binding: under a display shared with other test
// programs the keyboard focus may be elsewhere (the smoke test presses the real key).
const char* const watch_dialog = R"(
  proc watch_dialog {dismiss} {
    set w [lindex [lsearch -all -inline [winfo children .] .tanchaung*] end]
    if {$w eq "" || ![winfo ismapped $w] || [grab current] ne $w} {
      after 20 [list watch_dialog $dismiss]
      return
    }
    set ::seen [dict create text [$w.body.message cget -text] title [wm title $w] \
        x [winfo rootx $w] y [winfo rooty $w] grab [grab current] window $w \
        transient [wm transient $w] resizable [wm resizable $w]]
    switch $dismiss {
      ok {$w.body.ok invoke}
      return {uplevel #0 [bind $w <Return>]}
      escape {uplevel #0 [bind $w <Escape>]}
      close {uplevel #0 [wm protocol $w WM_DELETE_WINDOW]}
    }
  }
)";

TEST_F(WindowFixture, DialogShowsItsTextAtItsPlaceAndWaitsUntilDismissed) {
  eval(watch_dialog);
  const std::string text = std::string(wing[6]) + " [exec touch pwned] $x {%d";
  // Should a way not dismiss it, the test still ends.
  eval(
      "proc end_the_wait {} {foreach w [winfo children .] {"
      "if {[string match .tanchaung* $w]} {lappend ::seen ignored; destroy $w}}}");
  for (const char* dismiss : {"ok", "return", "escape", "close"}) {
    SCOPED_TRACE(dismiss);
    eval("set ::seen {}; after 20 [list watch_dialog " + std::string(dismiss) + "]");
    eval("after 5000 end_the_wait");
    window->ui.show_dialog(text, dialog_x, dialog_y);
    eval("after cancel end_the_wait");
    // show_dialog returned: the dialog was dismissed and is gone.
    EXPECT_EQ(eval("dict get $::seen text"), text);
    EXPECT_EQ(eval("winfo exists [dict get $::seen window]"), "0");
    EXPECT_EQ(eval("dict get $::seen x"), std::to_string(dialog_x));
    EXPECT_EQ(eval("dict get $::seen y"), std::to_string(dialog_y));
    EXPECT_EQ(eval("dict get $::seen grab"), eval("dict get $::seen window"));
    EXPECT_EQ(eval("dict get $::seen title"), "文件查找");
    EXPECT_EQ(eval("dict get $::seen transient"), ".");
    EXPECT_EQ(eval("dict get $::seen resizable"), "0 0");
  }
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(WindowFixture, TwoDialogsOfOneCommandComeOneAfterTheOther) {
  answer_dialogs();
  window->ui.show_dialog("first", video_dialog_x, dialog_y);
  EXPECT_EQ(eval("llength $::dialog_texts"), "1");
  window->ui.show_dialog("second", dialog_x, dialog_y);
  EXPECT_EQ(answered_dialog_texts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(eval("lindex $::dialog_geometries 0").find("+750+500"), std::string::npos);
  EXPECT_NE(eval("lindex $::dialog_geometries 1").find("+870+500"), std::string::npos);
}

}  // namespace
}  // namespace chazhao
