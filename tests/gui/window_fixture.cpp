/*
 * Starts the real main window for each test and drives it by Tcl scripts. SetUp builds the two
 * drive folders, the interpreter and the window in that order, and TearDown undoes the last two.
 * The other helpers all go through eval, so a Tcl error in one of them fails the running test.
 */
#include "window_fixture.h"

#include "app/tcl_call.h"
#include "app/themes.h"
#include "app/window_start.h"

namespace chazhao::testing {

void WindowFixture::SetUp() {
  tree.folder("c");
  tree.folder("d");
  map.add('c', tree.path / "c");
  map.add('d', tree.path / "d");
  // Tcl wants this call before the first interpreter is made, as it sets up the library.
  Tcl_FindExecutable(nullptr);
  interp = Tcl_CreateInterp();
  window = start_window(interp, "vapor");
  // A fatal failure here skips the test's body but not TearDown, which therefore has to cope with
  // a window that never started.
  ASSERT_NE(window, nullptr) << "no display? " << tcl_error_text(interp);
  ASSERT_EQ(active_theme(interp), "vapor");
  window->state.open_path = [this](const std::filesystem::path& p) { opened.push_back(p); };
  // Lets Tk lay out and draw the window, so that sizes and positions read by a test are real ones.
  eval("update");
}

void WindowFixture::TearDown() {
  // The interpreter first: its commands refer to the window's state.
  if (interp != nullptr) Tcl_DeleteInterp(interp);
  window.reset();
}

// The failure is not fatal: the test goes on with an empty string, on which std::stoi and
// std::stod throw.
std::string WindowFixture::eval(const std::string& script) {
  const auto result = tcl_eval_fixed(interp, script.c_str());
  EXPECT_TRUE(result.has_value()) << script << "\n" << tcl_error_text(interp);
  return result.value_or("");
}

// The Tcl procedure sets itself up again every 20 ms, so it answers dialogs one after another, but
// only while the event loop runs. Text and geometry are read before OK is invoked, while the
// dialog surely exists.
void WindowFixture::answer_dialogs() {
  eval(R"(
    set ::dialog_texts {}
    set ::dialog_geometries {}
    proc answer_dialogs {} {
      foreach w [winfo children .] {
        if {[string match .tanchaung* $w] && [winfo ismapped $w]} {
          lappend ::dialog_texts [$w.body.message cget -text]
          lappend ::dialog_geometries [wm geometry $w]
          $w.body.ok invoke
        }
      }
      after 20 answer_dialogs
    }
    after 20 answer_dialogs
  )");
}

// Needs an earlier answer_dialogs, which creates the list, and ends the answering: a later dialog
// waits until answer_dialogs is called again.
std::vector<std::string> WindowFixture::answered_dialog_texts() {
  eval("after cancel answer_dialogs");
  std::vector<std::string> texts;
  const int count = std::stoi(eval("llength $::dialog_texts"));
  for (int i = 0; i < count; ++i) {
    // Taken one at a time, the elements come back without Tcl's list quoting.
    texts.push_back(eval("lindex $::dialog_texts " + std::to_string(i)));
  }
  return texts;
}

void WindowFixture::click_line(int line, bool beside_the_text) {
  const std::string t = ".row6.output_window";
  const std::string index = std::to_string(line) + (beside_the_text ? ".end" : ".0");
  // The line must be in view and laid out first, since bbox gives nothing for an index off the
  // screen.
  eval(t + " see " + index + "; update");
  // The pointer moves there first: the text widget finds the tag under it from motion.
  eval("lassign [" + t + " bbox " + index + "] x y w h\n" + "set x [expr {$x + " +
       (beside_the_text ? "20" : "1") + "}]; set y [expr {$y + $h / 2}]\n" + "event generate " + t +
       " <Motion> -x $x -y $y\n" + "event generate " + t + " <Button-1> -x $x -y $y\n" +
       "event generate " + t + " <ButtonRelease-1> -x $x -y $y\n" + "update");
}

}  // namespace chazhao::testing
