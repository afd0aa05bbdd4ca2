// Run by own_display.sh on a 1366x768 screen, the smallest common laptop screen.
#include <gtest/gtest.h>
#include <tcl.h>

#include <sstream>
#include <string>

#include "own_display/every_theme.h"

namespace chazhao {
namespace {

using testing::eval;

// Every control of the main window, with its place on the screen: path x y width height.
const char* const controls_on_screen = R"(
  set out {}
  set queue [winfo children .]
  while {[llength $queue]} {
    set next {}
    foreach w $queue {
      if {[winfo toplevel $w] ne "."} continue
      lappend out [list $w [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]]
      lappend next {*}[winfo children $w]
    }
    set queue $next
  }
  join $out \n
)";

TEST(SmallScreen, EveryControlIsOnTheScreenWhateverTheStartUpTheme) {
  const auto display_is_right = [](Tcl_Interp* probe) {
    ASSERT_EQ(eval(probe, "list [winfo screenwidth .] [winfo screenheight .]"), "1366 768");
  };
  testing::in_every_theme(display_is_right, [](Tcl_Interp* interp, const std::string&) {
    eval(interp, "update");
    std::istringstream lines(eval(interp, controls_on_screen));
    std::string path;
    int x = 0, y = 0, width = 0, height = 0, seen = 0;
    while (lines >> path >> x >> y >> width >> height) {
      ++seen;
      EXPECT_GE(x, 0) << path;
      EXPECT_GE(y, 0) << path;
      EXPECT_LE(x + width, 1366) << path;
      EXPECT_LE(y + height, 768) << path;
    }
    EXPECT_GE(seen, 29);  // rows 0 to 8 with their controls, one drive
    // No closer to the edge than it has to be: the right or the bottom edge is met, or the
    // window stands at (500, 100).
    const int left = std::stoi(eval(interp, "winfo rootx ."));
    const int top = std::stoi(eval(interp, "winfo rooty ."));
    const int right = left + std::stoi(eval(interp, "winfo width ."));
    const int bottom = top + std::stoi(eval(interp, "winfo height ."));
    EXPECT_TRUE(left == 500 || right == 1366) << left << " " << right;
    EXPECT_TRUE(top == 100 || bottom == 768) << top << " " << bottom;
  });
}

}  // namespace
}  // namespace chazhao
