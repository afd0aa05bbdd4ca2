/*
 * Pins down how the main window is built and laid out: its title and place, the grid of rows, the
 * controls in each row, their styles and texts, and its behaviour when resized. The tests ask Tk
 * for the live widgets' options and geometry by their path names, so renaming a widget breaks them
 * even if the window looks the same. The expected values are mostly compared as the strings Tk
 * returns, which makes the order and spacing within them count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;

TEST_F(WindowFixture, TitlePositionAndNoSendCommand) {
  EXPECT_EQ(eval("wm title ."), "文件查找");
  // At (500, 100) where the screen has room for it from there (the small screen has a test
  // of its own).
  if (std::stoi(eval("expr {[winfo screenwidth .] - [winfo width .]}")) >= 500 &&
      std::stoi(eval("expr {[winfo screenheight .] - [winfo height .]}")) >= 100) {
    // Where the room is too small the place goes unchecked: a window 800 wide on a screen 1280
    // wide leaves 480, less than 500.
    EXPECT_EQ(eval("winfo rootx ."), "500");
    EXPECT_EQ(eval("winfo rooty ."), "100");
  }
  // Tk gives an interpreter a send command when it starts; the empty answer shows that this one no
  // longer has it.
  EXPECT_EQ(eval("info commands send"), "");
}

TEST_F(WindowFixture, NineRowsInOneColumnWithoutWeights) {
  struct Row {
    const char* widget;
    const char* widget_class;
    const char* sticky;
  };
  // The index in this table is the grid row, so the entries have to stay in order from top to
  // bottom.
  const Row rows[] = {
      {".row0", "TFrame", "nesw"},   {".row1", "TFrame", "nesw"},
      {".refresh", "TButton", ""},   {".row3", "TFrame", "nesw"},
      {".row4", "TFrame", "nesw"},   {".row5", "TFrame", "nesw"},
      {".row6", "TFrame", "nesw"},   {".progress", "TProgressbar", "nesw"},
      {".clear", "TButton", "nesw"},
  };
  // Columns come first in the answer, then rows.
  EXPECT_EQ(eval("grid size ."), "1 9");
  EXPECT_EQ(eval("grid columnconfigure . 0 -weight"), "0");
  for (int row = 0; row < 9; ++row) {
    const Row& expected = rows[row];
    const std::string r = std::to_string(row);
    SCOPED_TRACE(expected.widget);
    // The answer lists every widget in the row, so being equal to one name also shows that nothing
    // else shares it.
    EXPECT_EQ(eval("grid slaves . -row " + r), expected.widget);
    EXPECT_EQ(eval("winfo class " + std::string(expected.widget)), expected.widget_class);
    // Tk reports the sides in the order n, e, s, w, however they were written when the widget was
    // placed.
    EXPECT_EQ(eval("dict get [grid info " + std::string(expected.widget) + "] -sticky"),
              expected.sticky);
    // With weight 0 a row takes no share of spare height; EnlargingTheWindowEnlargesNoControl
    // relies on the same rule.
    EXPECT_EQ(eval("grid rowconfigure . " + r + " -weight"), "0");
  }
  // Row 2 keeps its natural width, centred; the rows around it fill the column.
  EXPECT_LT(std::stoi(eval("winfo width .refresh")), std::stoi(eval("winfo width .row3")));
  EXPECT_EQ(eval("winfo width .row1"), eval("winfo width .row3"));
  EXPECT_EQ(eval("winfo width .clear"), eval("winfo width .row3"));
}

TEST_F(WindowFixture, RowsHoldTheirControlsLeftToRight) {
  struct Control {
    const char* widget;
    const char* widget_class;
    const char* text;
    const char* style;
    const char* anchor;
  };
  // A null text or style is not checked: the text widgets have no such options, and the combobox
  // has no fixed text. An empty style is checked, and means that the widget keeps its class's
  // default.
  const std::vector<std::pair<const char*, std::vector<Control>>> rows = {
      {".row0",
       {{".row0.label", "TLabel", "选择主题:", "", "n"},
        {".row0.theme_cbo", "TCombobox", nullptr, "", "n"}}},
      {".row1",
       {{".row1.drive0", "TCheckbutton", "C:/", "", "n"},
        {".row1.drive1", "TCheckbutton", "D:/", "", "n"}}},
      {".row3",
       {{".row3.category1", "TRadiobutton", "查找路径", "secondary.TRadiobutton", "n"},
        {".row3.category2", "TRadiobutton", "查找文件", "secondary.TRadiobutton", "n"},
        {".row3.category3", "TRadiobutton", "查找图片", "secondary.TRadiobutton", "n"},
        {".row3.category4", "TRadiobutton", "查找视频", "secondary.TRadiobutton", "n"},
        {".row3.category9", "TRadiobutton", "查找文档", "secondary.TRadiobutton", "n"},
        {".row3.category10", "TRadiobutton", "查找表格", "secondary.TRadiobutton", "n"},
        {".row3.category7", "TRadiobutton", "查找可执行程序", "secondary.TRadiobutton", "n"},
        {".row3.category8", "TRadiobutton", "查找压缩包", "secondary.TRadiobutton", "n"},
        {".row3.category5", "TRadiobutton", "文档内容查找", "secondary.TRadiobutton", "n"},
        {".row3.category6", "TRadiobutton", "表格内容查找", "secondary.TRadiobutton", "n"}}},
      {".row4",
       {{".row4.input_window", "Text", nullptr, nullptr, "center"},
        {".row4.geshi_window", "Text", nullptr, nullptr, "center"}}},
      {".row5",
       {{".row5.search", "TButton", "查找文件", "success.Link.TButton", "center"},
        {".row5.format", "TButton", "按格式查找", "success.Link.TButton", "center"},
        {".row5.within", "TButton", "结果中查找", "success.Link.TButton", "center"}}},
  };
  for (const auto& [container, controls] : rows) {
    std::string expected_order;
    for (const Control& c : controls) {
      SCOPED_TRACE(c.widget);
      // Builds the list as Tcl prints it, names parted by single spaces, for the comparison after
      // the loop.
      expected_order += (expected_order.empty() ? "" : " ") + std::string(c.widget);
      const std::string w = c.widget;
      EXPECT_EQ(eval("winfo class " + w), c.widget_class);
      if (c.text != nullptr) {
        EXPECT_EQ(eval(w + " cget -text"), c.text);
      }
      if (c.style != nullptr) {
        EXPECT_EQ(eval(w + " cget -style"), c.style);
      }
      EXPECT_EQ(eval("dict get [pack info " + w + "] -side"), "left");
      EXPECT_EQ(eval("dict get [pack info " + w + "] -expand"), "1");
      EXPECT_EQ(eval("dict get [pack info " + w + "] -anchor"), c.anchor);
    }
    // pack answers in packing order, which is left to right here because each control is packed on
    // the left side. A control too many or too few in the row also fails this.
    EXPECT_EQ(eval("pack slaves " + std::string(container)), expected_order);
  }
  // Values of the radio buttons, in the order they stand.
  EXPECT_EQ(eval("lmap w [pack slaves .row3] {$w cget -value}"), "1 2 3 4 9 10 7 8 5 6");
  // Bordered rows without a caption, and without room kept for one: the first control
  // starts just inside the border, not over it.
  for (const char* frame : {".row1", ".row3", ".row4", ".row5"}) {
    SCOPED_TRACE(frame);
    const std::string f = frame;
    EXPECT_EQ(eval(f + " cget -style"), "Bordered.TFrame");
    // The position is counted from the frame's own top edge, so it is the room left above the
    // first control.
    const int first_y = std::stoi(eval("winfo y [lindex [pack slaves " + f + "] 0]"));
    EXPECT_GE(first_y, 2) << "no room for the border";
    EXPECT_LE(first_y, 6) << "room kept for a caption";
  }
  // The padding is given as left, top, right and bottom: none below the row.
  EXPECT_EQ(eval(".row0 cget -padding"), "10 10 10 0");
}

TEST_F(WindowFixture, ButtonsBarAndResultsArea) {
  EXPECT_EQ(eval(".refresh cget -text"), "刷新目录");
  EXPECT_EQ(eval(".refresh cget -style"), "success.Link.TButton");
  EXPECT_EQ(eval(".clear cget -text"), "清屏");
  EXPECT_EQ(eval(".clear cget -style"), "primary.TButton");
  EXPECT_EQ(eval(".progress cget -mode"), "determinate");
  EXPECT_EQ(eval(".progress cget -style"), "striped.Horizontal.TProgressbar");
  EXPECT_EQ(std::stod(eval(".progress cget -value")), 0.0);
  EXPECT_EQ(eval("winfo class .row6.output_window"), "Text");
  EXPECT_EQ(eval("winfo class .row6.scroll"), "TScrollbar");
  EXPECT_EQ(eval(".row6.scroll cget -orient"), "vertical");
  // The toolkit's own size for the results area.
  EXPECT_EQ(eval(".row6.output_window cget -width"), "80");
  EXPECT_EQ(eval(".row6.output_window cget -height"), "24");
  // The link colour that the contrast test measures against each theme's background.
  EXPECT_EQ(eval(".row6.output_window tag cget link -foreground"), "blue");
  EXPECT_EQ(eval(".row6.output_window tag cget link -underline"), "1");
  EXPECT_EQ(eval(".row4.input_window cget -width"), "20");
  // One line high, though the box takes line breaks as part of the query.
  EXPECT_EQ(eval(".row4.input_window cget -height"), "1");
  EXPECT_EQ(eval(".row4.geshi_window cget -width"), "20");
  EXPECT_EQ(eval(".row4.geshi_window cget -height"), "1");
}

TEST_F(WindowFixture, ThemeComboboxListsTheToolkitsThemesAndShowsTheActiveOne) {
  // Compared as whole strings, so the order of the names has to agree as well as the names.
  EXPECT_EQ(eval(".row0.theme_cbo cget -values"), eval("ttk::style theme names"));
  EXPECT_EQ(eval(".row0.theme_cbo get"), "vapor");
  // Dropped down, its list shows every name at once: nothing to scroll.
  eval("ttk::combobox::Post .row0.theme_cbo; update");
  // The list box is a child of the popdown window, which Tk makes when it is first asked for;
  // hence the lookup instead of a fixed path.
  const std::string list = eval("ttk::combobox::PopdownWindow .row0.theme_cbo") + ".f.l";
  // A list box's end index is the number of its entries, so this compares counts.
  EXPECT_EQ(eval(list + " index end"), eval("llength [ttk::style theme names]"));
  // The two numbers are the fractions of the list at the top and bottom of the view; 0.0 and 1.0
  // mean that all of it shows.
  EXPECT_EQ(eval(list + " yview"), "0.0 1.0");
  eval("ttk::combobox::Unpost .row0.theme_cbo; update");
}

// Made smaller by hand (1x1 at the least), the window keeps the size its rows ask for, the
// scroll bar and the buttons of the bottom rows in view; also after the theme changed it.
TEST_F(WindowFixture, TheWindowCannotBeShrunkBelowItsNaturalSize) {
  // The empty name stands for the theme the window started with, which is left as it is.
  for (const char* theme : {"", "glacier", "classic"}) {
    SCOPED_TRACE(theme);
    if (*theme != '\0') {
      // Setting the combobox from a script only changes its text and raises no selection event, so
      // the command that changes the theme is called by name.
      eval(std::string(".row0.theme_cbo set ") + theme + "; chazhao_change_theme; update");
      ASSERT_EQ(eval("ttk::style theme use"), theme);
    }
    eval("wm geometry . 1x1; update");
    // The requested size is read after the theme change, so each theme is held to its own natural
    // size and not to the first one's.
    EXPECT_GE(std::stoi(eval("winfo width .")), std::stoi(eval("winfo reqwidth .")));
    EXPECT_GE(std::stoi(eval("winfo height .")), std::stoi(eval("winfo reqheight .")));
    // An empty geometry gives the window back its natural size. Otherwise the size set by hand
    // would stay in force when the next theme is applied.
    eval("wm geometry . {}; update");
  }
}

TEST_F(WindowFixture, EnlargingTheWindowEnlargesNoControl) {
  // One string holds the width and height of each of the four widgets, so a change in any of them
  // shows in a single comparison.
  const std::string before = eval(
      "lmap w {.row0.theme_cbo .row6.output_window .refresh .clear} "
      "{list [winfo width $w] [winfo height $w]}");
  // Adds to the present size: 800x600 would become 1100x800. The update lets the new size take
  // effect before the widgets are measured again.
  eval("wm geometry . [expr {[winfo width .] + 300}]x[expr {[winfo height .] + 200}]; update");
  const std::string after = eval(
      "lmap w {.row0.theme_cbo .row6.output_window .refresh .clear} "
      "{list [winfo width $w] [winfo height $w]}");
  // The grid's column and rows have weight 0, so the added room is not shared out among them. A
  // weight given to one of them could let its widgets grow.
  EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace chazhao
