/*
 * Sends a real selection event to a combobox and checks what change_theme leaves behind: the
 * active theme, the bytes of zhuti.txt and the folder's listing. Tests share one interpreter, so
 * each applies its own starting theme, works in a fresh working directory and destroys the box at
 * the end, which frees the widget path for the next test.
 */
#include "app/change_theme.h"

#include <gtest/gtest.h>

#include <string>

#include "app/tcl_call.h"
#include "app/theme_file.h"
#include "app/themes.h"
#include "support/full_disk.h"
#include "support/scratch_folder.h"
#include "support/working_directory.h"
#include "tk_session.h"

namespace chazhao {
namespace {

using testing::eval;
using testing::folder_listing;
using testing::FullDisk;
using testing::read_file;
using testing::tk_session;
using testing::WorkingDirectory;
using testing::write_file;

// A combobox wired as the window wires its theme box, showing `shown` with its text selected
// as after a pick from the list.
void make_theme_box(Tcl_Interp* interp, const std::string& shown) {
  // Registered once per program run, by the static; the captured pointer stays good because
  // tk_session returns the same interpreter on every call.
  static const bool wired = tcl_create_command(interp, "on_theme_picked", [interp](const auto&) {
    change_theme(interp, ".theme_box");
    return std::string();
  });
  ASSERT_TRUE(wired);
  eval(interp,
       "ttk::combobox .theme_box -values [ttk::style theme names]; pack .theme_box;"
       "bind .theme_box <<ComboboxSelected>> on_theme_picked");
  // Setting the text sends no event, so the tests generate it themselves. The text travels as a
  // word of its own because one case holds brackets that a script would run as a command.
  tcl_call(interp, {".theme_box", "set", shown});
  eval(interp, ".theme_box selection range 0 end");
}

TEST(ChangeTheme, AppliesThePickAndRemembersItForTheNextStart) {
  Tcl_Interp* interp = tk_session();
  WorkingDirectory folder;
  write_file("zhuti.txt", "vapor");
  ASSERT_TRUE(apply_theme(interp, "vapor"));
  make_theme_box(interp, "parchment");

  eval(interp, "event generate .theme_box <<ComboboxSelected>>");

  EXPECT_EQ(active_theme(interp), "parchment");
  EXPECT_EQ(eval(interp, ".theme_box selection present"), "0");
  EXPECT_EQ(read_file("zhuti.txt"), "parchment");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");

  // The next start in this working directory opens in the chosen theme.
  ASSERT_TRUE(apply_theme(interp, "vapor"));
  // With vapor applied again just before, parchment can only come from the file.
  EXPECT_EQ(apply_start_up_theme(interp, read_theme_name()), "parchment");
  eval(interp, "destroy .theme_box");
}

TEST(ChangeTheme, UnwritableThemeFileKeepsItsContentAndTheThemeStays) {
  Tcl_Interp* interp = tk_session();
  WorkingDirectory folder;
  write_file("zhuti.txt", "ember");
  ASSERT_TRUE(apply_theme(interp, "ember"));
  make_theme_box(interp, "glacier");
  {
    // The limit binds the whole process, so the inner scope lifts it before the checks.
    FullDisk full;
    eval(interp, "event generate .theme_box <<ComboboxSelected>>");
  }
  EXPECT_EQ(active_theme(interp), "glacier");
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
  eval(interp, "destroy .theme_box");
}

TEST(ChangeTheme, TypedTextThatNamesNoThemeChangesNothing) {
  Tcl_Interp* interp = tk_session();
  WorkingDirectory folder;
  write_file("zhuti.txt", "ember");
  ASSERT_TRUE(apply_theme(interp, "ember"));
  make_theme_box(interp, "[exit 3] no such theme");
  eval(interp, "event generate .theme_box <<ComboboxSelected>>");
  EXPECT_EQ(active_theme(interp), "ember");
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  eval(interp, "destroy .theme_box");
}

}  // namespace
}  // namespace chazhao
