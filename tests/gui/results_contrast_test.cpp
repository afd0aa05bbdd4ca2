/*
 * Checks, theme by theme, that colours in the main window keep a contrast of at least 4.5 to 1.
 * Each test applies a theme to the running window, reads colours back through eval from a widget
 * or a ttk style, and gives them in pairs to contrast. Colours stay strings until luminance has Tk
 * resolve them, so a name such as blue and a hex value work alike.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>

#include "app/tcl_call.h"
#include "app/themes.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;

// WCAG 2 relative luminance of a colour as Tk resolves it (16 bits a channel).
double luminance(WindowFixture& f, const std::string& colour) {
  // The braces keep a colour name with a space in it one Tcl word.
  std::istringstream channels(f.eval("winfo rgb . {" + colour + "}"));
  std::array<double, 3> linear{};
  for (double& c : linear) {
    int value = 0;
    channels >> value;
    const double s = value / 65535.0;
    // The sRGB curve is undone before the channels are weighted: 0 gives 0, 65535 gives 1, so
    // black has luminance 0 and white 1.
    c = s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

// The order of the two colours does not matter, as the lighter one always goes on top. Equal
// colours give 1; black and white give 1.05 / 0.05 = 21.
double contrast(WindowFixture& f, const std::string& a, const std::string& b) {
  const double la = luminance(f, a);
  const double lb = luminance(f, b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(WindowFixture, LinkAndPlainLinesReadAtWcagAaInEveryTheme) {
  const std::string area = ".row6.output_window";
  for (const std::string& theme : theme_names(interp)) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(apply_theme(interp, theme));
    const std::string background = eval(area + " cget -background");
    const std::string text = eval(area + " cget -foreground");
    const std::string link = eval(area + " tag cget link -foreground");
    // The link colour is the same in every theme, so the background has to suit it. Blue has
    // luminance 0.0722: on white that gives 1.05 / 0.1222, about 8.6, and a background below about
    // 0.5 fails.
    EXPECT_EQ(link, "blue");
    EXPECT_GE(contrast(*this, link, background), 4.5) << link << " on " << background;
    EXPECT_GE(contrast(*this, text, background), 4.5) << text << " on " << background;
  }
}

// The chosen category's radio button against the others: its indicator's fill and the mark
// inside it differ from an unchosen one's fill as plainly as text from its ground.
TEST_F(WindowFixture, ChosenRadioButtonStandsOutInEveryTheme) {
  const std::string style = "secondary.TRadiobutton";
  for (const std::string& theme : theme_names(interp)) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(apply_theme(interp, theme));
    // Looked up without a state, the style gives its resting colour. If the selected state had no
    // colour of its own, both lookups would give the same one and the ratio would be 1.
    const std::string unchosen = eval("ttk::style lookup " + style + " -indicatorbackground");
    const std::string chosen =
        eval("ttk::style lookup " + style + " -indicatorbackground selected");
    const std::string mark = eval("ttk::style lookup " + style + " -indicatorforeground selected");
    EXPECT_GE(contrast(*this, chosen, unchosen), 4.5) << chosen << " beside " << unchosen;
    EXPECT_GE(contrast(*this, mark, chosen), 4.5) << mark << " on " << chosen;
  }
}

// The dialogs' OK button, at rest, under the pointer and pressed.
TEST_F(WindowFixture, DialogButtonTextReadsAtWcagAaInEveryThemeAndState) {
  for (const std::string& theme : theme_names(interp)) {
    SCOPED_TRACE(theme);
    ASSERT_TRUE(apply_theme(interp, theme));
    for (const char* state : {"", "active", "pressed", "active pressed"}) {
      SCOPED_TRACE(state);
      const std::string lookup = "ttk::style lookup TButton ";
      // The braces make the states one argument. Bare, the second word of "active pressed" would
      // be taken for the lookup's default value, and the resting state would be no argument at
      // all.
      const std::string states = std::string(" {") + state + "}";
      const std::string text = eval(lookup + "-foreground" + states);
      const std::string fill = eval(lookup + "-background" + states);
      EXPECT_GE(contrast(*this, text, fill), 4.5) << text << " on " << fill;
    }
  }
}

}  // namespace
}  // namespace chazhao
