// Run by own_display.sh on a screen of 192 pixels per inch, twice the usual: the parts of the
// controls that the toolkit sizes in pixels grow with the text, whose size is in points.
#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "own_display/every_theme.h"

namespace chazhao {
namespace {

using testing::eval;

// How many pixels an element whose name matches the pattern takes in a control, as the
// toolkit finds it under the pointer: across the control along its middle ("across"), or
// down the control through the middle of the element ("down"). An indicator takes its size
// and its margins across (1 and 4 pixels at 96 pixels per inch), only 1 and 1 down.
const char* const element_extent = R"(
  proc element_extent {w pattern direction} {
    set xs {}
    set y [expr {[winfo height $w] / 2}]
    for {set x 0} {$x < [winfo width $w]} {incr x} {
      if {[string match $pattern [$w identify element $x $y]]} {lappend xs $x}
    }
    if {$direction eq "across" || ![llength $xs]} {return [llength $xs]}
    set x [lindex $xs [expr {[llength $xs] / 2}]]
    set n 0
    for {set y 0} {$y < [winfo height $w]} {incr y} {
      if {[string match $pattern [$w identify element $x $y]]} {incr n}
    }
    return $n
  }
)";

TEST(HighDpi, IndicatorsArrowsAndBarsGrowWithTheTextInEveryTheme) {
  const auto display_is_right = [](Tcl_Interp* probe) {
    ASSERT_NEAR(std::stod(eval(probe, "tk scaling")), 192.0 / 72.0, 0.01);
  };
  testing::in_every_theme(display_is_right, [](Tcl_Interp* interp, const std::string& theme) {
    eval(interp, element_extent);
    // A ticked drive, a chosen category, a bar half full: as the user sees them.
    eval(interp,
         "set drive_vars(0) 1; set iv_dan 5;"
         ".progress configure -maximum 2 -value 1; update");
    const double text = std::stod(eval(interp, "font metrics TkDefaultFont -linespace"));
    ASSERT_GE(text, 30) << "the text is not at doubled scaling";
    struct Part {
      const char* name;
      std::string pixels;
      double least;  // of the text's line height
    };
    // At 96 pixels per inch the toolkit draws them at these shares of a line or more: an
    // indicator 12 of 17 pixels down, the arrows and bars 14 (the striped bar 12 and its
    // trough's border); at 192 without scaling the same pixels make 0.4 and less.
    const Part parts[] = {
        {"check box", "element_extent .row1.drive0 *indicator* down", 0.55},
        {"radio button", "element_extent .row3.category5 *indicator* down", 0.55},
        {"combobox arrow", "element_extent .row0.theme_cbo *arrow* across", 0.6},
        {"scroll bar", "winfo width .row6.scroll", 0.6},
        {"progress bar", "winfo height .progress", 0.6},
    };
    for (const Part& part : parts) {
      const double pixels = std::stod(eval(interp, part.pixels));
      EXPECT_GE(pixels / text, part.least)
          << part.name << ": " << pixels << " px beside a " << text << " px line";
    }
    // For a person to look at: the whole window, in this theme.
    const std::string frame = eval(interp, "wm frame .");
    const std::string png = std::string(CHAZHAO_SCREENSHOT_DIR) + "/high_dpi_" + theme + ".png";
    EXPECT_TRUE(tcl_call(interp, {"exec", "import", "-window", frame, png})) << png;
  });
}

}  // namespace
}  // namespace chazhao
