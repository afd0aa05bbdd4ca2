/*
 * Checks the defined themes by asking Tk itself: style lookups, layouts, elements, image pixels
 * and the options of live widgets. The helpers lookup_in, layout_in and the like read a theme
 * without switching to it, so the style tests run over a list of themes whichever one is active.
 * The tests on switching go through apply_theme and apply_start_up_theme and then compare
 * active_theme or widget colours. All share one interpreter, so procedures, widgets and the active
 * theme carry over from test to test.
 */
#include "app/themes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/tcl_call.h"
#include "tk_session.h"

namespace chazhao {
namespace {

using testing::eval;
using testing::tk_session;

// The toolkit's own themes on X11; every other name is one of ours.
std::vector<std::string> our_themes(Tcl_Interp* interp) {
  const std::set<std::string> builtin{"clam", "alt", "default", "classic"};
  std::vector<std::string> ours;
  for (const auto& name : theme_names(interp)) {
    if (!builtin.contains(name)) ours.push_back(name);
  }
  return ours;
}

// Reads a style option as the given theme has it: "theme settings" makes that theme current just
// while the inner script runs, then returns to the former one. The inner command is built with
// list so that each argument stays one word. The procedure is defined again on each call, so no
// set-up is needed beforehand. An empty result means either that the option has no value or that
// the call failed.
std::string lookup_in(Tcl_Interp* interp, const std::string& theme, const char* style,
                      const char* option, const char* state = "") {
  eval(interp,
       "proc lookup_in {theme style option state} {"
       "  ttk::style theme settings $theme [list ttk::style lookup $style $option $state]}");
  return tcl_call(interp, {"lookup_in", theme, style, option, state}).value_or("");
}

TEST(Themes, SeveralOfOurOwnWithVaporAmongThem) {
  Tcl_Interp* interp = tk_session();
  const auto names = theme_names(interp);
  const auto ours = our_themes(interp);
  EXPECT_GE(ours.size(), 6u);
  EXPECT_NE(std::find(ours.begin(), ours.end(), "vapor"), ours.end());
  // A set drops duplicates, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // Defining them again (a second window in the same interpreter) changes nothing.
  define_themes(interp);
  EXPECT_EQ(theme_names(interp), names);
  // Counts how often the handler's name occurs in the main window's binding. Had the second
  // define_themes appended the script again, the count would be 2.
  EXPECT_EQ(
      eval(interp, "llength [regexp -all -inline on_theme_changed [bind . <<ThemeChanged>>]]"),
      "1");
}

// Works in two passes: first each style and option across all our themes, to see that a colour is
// there and varies, then each theme by itself, to see that its styles relate to one another as the
// window needs.
TEST(Themes, EveryThemeStylesEveryControlOfTheWindow) {
  Tcl_Interp* interp = tk_session();
  struct StyleColour {
    const char* style;
    const char* option;
    const char* state;
  };
  const StyleColour colours[] = {
      {"success.Link.TButton", "-foreground", ""},
      {"success.Link.TButton", "-foreground", "active"},
      {"primary.TButton", "-background", ""},
      {"primary.TButton", "-background", "pressed"},
      {"secondary.TRadiobutton", "-indicatorbackground", "selected"},
      {"striped.Horizontal.TProgressbar", "-troughcolor", ""},
      {"TFrame", "-background", ""},
      {"Bordered.TFrame", "-bordercolor", ""},
      {"TLabel", "-foreground", ""},
      {"TCheckbutton", "-indicatorbackground", ""},
      {"TCombobox", "-fieldbackground", "readonly"},
      {"TCombobox", "-foreground", ""},
      {"TScrollbar", "-background", ""},
      {"TButton", "-background", ""},
      {"TEntry", "-fieldbackground", ""},
  };
  const auto themes = our_themes(interp);
  for (const StyleColour& c : colours) {
    SCOPED_TRACE(std::string(c.style) + " " + c.option + " " + c.state);
    // Collects the distinct colours. If all themes answered alike, for instance from a shared
    // default, the set would hold one entry and the check after the loop would fail.
    std::set<std::string> seen;
    for (const auto& theme : themes) {
      const std::string colour = lookup_in(interp, theme, c.style, c.option, c.state);
      EXPECT_NE(colour, "") << theme;
      seen.insert(colour);
    }
    EXPECT_GE(seen.size(), 2u) << "the same colour in every theme";
  }

  for (const auto& theme : themes) {
    SCOPED_TRACE(theme);
    // A link reads as a link: underlined text of its own colour on the window's background.
    EXPECT_EQ(lookup_in(interp, theme, "success.Link.TButton", "-relief"), "flat");
    EXPECT_EQ(lookup_in(interp, theme, "success.Link.TButton", "-background"),
              lookup_in(interp, theme, "TFrame", "-background"));
    // The frame's colour is also the link's background, so an equal text colour would make the
    // link invisible.
    EXPECT_NE(lookup_in(interp, theme, "success.Link.TButton", "-foreground"),
              lookup_in(interp, theme, "TFrame", "-background"));
    // The lookup may give a font's name or a description; "font actual" resolves either and
    // reports the underline as 1 or 0.
    const std::string font = lookup_in(interp, theme, "success.Link.TButton", "-font");
    EXPECT_EQ(tcl_call(interp, {"font", "actual", font, "-underline"}).value_or(""), "1");
    EXPECT_NE(lookup_in(interp, theme, "primary.TButton", "-background"),
              lookup_in(interp, theme, "TButton", "-background"));
    // The rows' frames carry a visible border although they have no caption.
    EXPECT_NE(lookup_in(interp, theme, "Bordered.TFrame", "-relief"), "");
    EXPECT_NE(lookup_in(interp, theme, "Bordered.TFrame", "-relief"), "flat");
    // atoi turns an empty answer into 0, so an option without a value fails here as well.
    EXPECT_GE(std::atoi(lookup_in(interp, theme, "Bordered.TFrame", "-borderwidth").c_str()), 1);
  }
}

// Also covers the toolkit's built-in themes, since a user can pick any listed name. A dotted style
// falls back to the part after its first dot, as primary.TButton does to TButton, so a value that
// is merely present proves little. The checks therefore compare each row style with its plain one.
TEST(Themes, EveryListedThemeHasTheRowStylesApartFromThePlainOnes) {
  Tcl_Interp* interp = tk_session();
  // The second procedure's braced script runs in that procedure's frame, where element is a known
  // variable.
  eval(interp,
       "proc layout_in {theme style} {"
       "  ttk::style theme settings $theme [list ttk::style layout $style]};"
       "proc element_in {theme element} {"
       "  ttk::style theme settings $theme {expr {$element in [ttk::style element names]}}}");
  const auto layout_in = [&](const std::string& theme, const char* style) {
    return tcl_call(interp, {"layout_in", theme, style}).value_or("");
  };
  struct StyledLike {
    const char* style;
    const char* plain;
    const char* option;
    const char* state;
  };
  // Each row style against the plain style it stands in for: its own layout, and the colour
  // that makes it what it is.
  const StyledLike styles[] = {
      {"success.Link.TButton", "TButton", "-foreground", ""},
      {"primary.TButton", "TButton", "-background", ""},
      {"secondary.TRadiobutton", "TRadiobutton", "-indicatorbackground", "selected"},
      {"striped.Horizontal.TProgressbar", "Horizontal.TProgressbar", "-troughcolor", ""},
  };
  const auto themes = theme_names(interp);
  // Asserted first, because an empty list would let the loop below pass without checking anything.
  ASSERT_GE(themes.size(), 8u);
  for (const std::string& theme : themes) {
    SCOPED_TRACE(theme);
    for (const StyledLike& s : styles) {
      SCOPED_TRACE(s.style);
      const std::string layout = layout_in(theme, s.style);
      ASSERT_NE(layout, "") << "no layout of its own";
      // Without a layout of its own the style would report the plain style's, and the two would be
      // equal.
      EXPECT_NE(layout, layout_in(theme, s.plain));
      EXPECT_NE(lookup_in(interp, theme, s.style, s.option, s.state), "");
    }
    // The link: no button drawn round underlined text of the success colour.
    EXPECT_EQ(layout_in(theme, "success.Link.TButton").find("border"), std::string::npos);
    EXPECT_NE(lookup_in(interp, theme, "success.Link.TButton", "-foreground"),
              lookup_in(interp, theme, "TButton", "-foreground"));
    const std::string font = lookup_in(interp, theme, "success.Link.TButton", "-font");
    EXPECT_EQ(tcl_call(interp, {"font", "actual", font, "-underline"}).value_or(""), "1");
    // The primary button is filled with its colour, not the plain buttons' one.
    EXPECT_NE(lookup_in(interp, theme, "primary.TButton", "-background"),
              lookup_in(interp, theme, "TButton", "-background"));
    // The plain layout cannot show this: a primary button has to be drawn with the program's own
    // border element to take its fill colour in every theme.
    EXPECT_NE(layout_in(theme, "primary.TButton").find("Chazhao.border"), std::string::npos);
    // A chosen radio button shows the secondary colour, whatever the plain ones show.
    const std::string chosen =
        lookup_in(interp, theme, "secondary.TRadiobutton", "-indicatorbackground", "selected");
    EXPECT_NE(chosen, lookup_in(interp, theme, "TRadiobutton", "-indicatorbackground", "selected"));
    // Themes keep the colour of a chosen indicator under one option name or the other, so both are
    // compared.
    EXPECT_NE(chosen, lookup_in(interp, theme, "TRadiobutton", "-indicatorcolor", "selected"));
    // The bar's filled part is the striped image, made in this theme.
    EXPECT_NE(layout_in(theme, "striped.Horizontal.TProgressbar")
                  .find("striped.Horizontal.Progressbar.pbar"),
              std::string::npos);
    // Naming an element in a layout does not create it, so its existence in the theme is asked for
    // separately.
    EXPECT_EQ(
        tcl_call(interp, {"element_in", theme, "striped.Horizontal.Progressbar.pbar"}).value_or(""),
        "1");
    EXPECT_EQ(tcl_call(interp, {"image", "type", "chazhao_stripes_" + theme}).value_or(""),
              "photo");
  }
}

TEST(Themes, ProgressBarIsDrawnWithStripesOfTheTheme) {
  Tcl_Interp* interp = tk_session();
  // The expression gives 1 only when the element exists in the theme and the progress bar's layout
  // names it. The dots in the element's name are ordinary characters to string match.
  eval(interp,
       "proc stripes_in {theme} {"
       "  ttk::style theme settings $theme {"
       "    set element striped.Horizontal.Progressbar.pbar;"
       "    expr {$element in [ttk::style element names]"
       "          && [string match *$element* [ttk::style layout striped.Horizontal.TProgressbar]]}"
       "  }"
       "}");
  std::set<std::string> first_pixels;
  for (const auto& theme : our_themes(interp)) {
    SCOPED_TRACE(theme);
    // The bar's filled part is an image element made for this theme.
    EXPECT_EQ(tcl_call(interp, {"stripes_in", theme}).value_or(""), "1");
    const std::string image = "chazhao_stripes_" + theme;
    // Asserted because the pixel reads below need the image.
    ASSERT_EQ(tcl_call(interp, {"image", "type", image}).value_or(""), "photo");
    std::set<std::string> row;
    // Reads x from 0 to 15 in the top row. A tile narrower than 16 would make a read fail and add
    // an empty string to the set, so the count of 2 also guards the width.
    for (int x = 0; x < 16; ++x) {
      row.insert(tcl_call(interp, {image, "get", std::to_string(x), "0"}).value_or(""));
    }
    EXPECT_EQ(row.size(), 2u) << "stripes are two colours across the tile";
    // The same corner pixel from each theme; at least two different values show that the stripes
    // take the theme's colours.
    first_pixels.insert(tcl_call(interp, {image, "get", "0", "0"}).value_or(""));
  }
  EXPECT_GE(first_pixels.size(), 2u);
}

TEST(ApplyTheme, SwitchesTheActiveThemeAndRefusesUnknownNames) {
  Tcl_Interp* interp = tk_session();
  const auto ours = our_themes(interp);
  ASSERT_GE(ours.size(), 2u);
  // Neighbours in this list differ, so at least the later steps need a real switch. The loop ends
  // with clam active, which is the theme the refused names below must leave in place.
  for (const auto& name : {ours[1], ours[0], std::string("clam")}) {
    EXPECT_TRUE(apply_theme(interp, name));
    EXPECT_EQ(active_theme(interp), name);
  }
  const std::string before = active_theme(interp);
  // Near misses such as a trailing line break or a leading space must not be trimmed into a match,
  // and the names holding Tcl syntax must stay plain text: a run "[exit 3]" would end the test
  // program.
  for (const char* unknown : {"no such theme", "", "vapor\n", " vapor", "[exit 3]", "$x{"}) {
    SCOPED_TRACE(unknown);
    EXPECT_FALSE(apply_theme(interp, unknown));
    EXPECT_EQ(active_theme(interp), before);
  }
}

TEST(ApplyStartUpTheme, FallsBackToVaporForANameWithoutTheme) {
  Tcl_Interp* interp = tk_session();
  ASSERT_TRUE(apply_theme(interp, "clam"));
  EXPECT_EQ(apply_start_up_theme(interp, "glacier"), "glacier");
  for (const char* unusable : {"vapor\n", "", "no such theme", "[exit 3]"}) {
    SCOPED_TRACE(unusable);
    // Going back to clam each time makes sure that vapor is the result of this call and not left
    // from the one before.
    ASSERT_TRUE(apply_theme(interp, "clam"));
    EXPECT_EQ(apply_start_up_theme(interp, unusable), "vapor");
  }
}

TEST(ApplyTheme, ClassicWidgetsFollowTheSwitch) {
  Tcl_Interp* interp = tk_session();
  ASSERT_TRUE(apply_theme(interp, "vapor"));
  // One text area sits directly in the main window and one inside a frame, so the switch has to
  // reach nested widgets too. The tag gets its colours here, to be found unchanged afterwards.
  eval(interp,
       "text .query -height 1 -width 20; ttk::frame .row; text .row.results;"
       "pack .query .row .row.results;"
       ".row.results tag configure link -foreground blue -underline 1");
  const std::string vapor_field = lookup_in(interp, "vapor", "TextArea", "-background");
  EXPECT_EQ(eval(interp, ".query cget -background"), vapor_field);

  ASSERT_TRUE(apply_theme(interp, "glacier"));
  // Each row holds an option of the text widget, then the style and the option its value must come
  // from. The names differ in places: the widget's -insertbackground is the style's -insertcolor.
  const char* options[][3] = {{"-background", "TextArea", "-background"},
                              {"-foreground", "TextArea", "-foreground"},
                              {"-insertbackground", "TextArea", "-insertcolor"},
                              {"-selectbackground", "TEntry", "-selectbackground"},
                              {"-selectforeground", "TEntry", "-selectforeground"}};
  for (const char* text : {".query", ".row.results"}) {
    for (const auto& [text_option, style, style_option] : options) {
      SCOPED_TRACE(std::string(text) + " " + text_option);
      EXPECT_EQ(tcl_call(interp, {text, "cget", text_option}).value_or(""),
                lookup_in(interp, "glacier", style, style_option));
    }
  }
  // Guards against a pass in which both themes have the same field colour and nothing moved.
  EXPECT_NE(eval(interp, ".row.results cget -background"), vapor_field);
  EXPECT_EQ(eval(interp, ". cget -background"),
            lookup_in(interp, "glacier", "TFrame", "-background"));
  // The links of the results area look the same in every theme.
  EXPECT_EQ(eval(interp, ".row.results tag cget link -foreground"), "blue");
  EXPECT_EQ(eval(interp, ".row.results tag cget link -underline"), "1");

  // A text area made after the switch starts in the theme's colours.
  eval(interp, "text .later");
  for (const auto& [text_option, style, style_option] : options) {
    SCOPED_TRACE(std::string(".later ") + text_option);
    EXPECT_EQ(tcl_call(interp, {".later", "cget", text_option}).value_or(""),
              lookup_in(interp, "glacier", style, style_option));
  }

  // A switch made straight through the toolkit reaches them too.
  eval(interp, "ttk::style theme use ember; update idletasks");
  EXPECT_EQ(eval(interp, ".query cget -background"),
            lookup_in(interp, "ember", "TextArea", "-background"));
  eval(interp, "destroy .query .row .later");
}

}  // namespace
}  // namespace chazhao
