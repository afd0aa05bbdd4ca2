// The window under Wine, given real input through the system's input queue (SendInput):
// presses made while the program reads no input, before and across a dialog, each run once,
// after the dialog, never beside it.
#include <gtest/gtest.h>
#include <tcl.h>
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/tcl_call.h"
#include "app/window_start.h"
#include "messages/messages.h"
#include "support/working_directory.h"

namespace chazhao {
namespace {

using Texts = std::vector<std::string>;

// Watches the dialogs every 5 ms: each one's text as it shows and the most up at once; each is
// answered with OK after 300 ms.
const char* const watch_dialogs = R"(
  set ::most_at_once 0
  set ::shown {}
  proc watch_dialogs {} {
    set mapped {}
    foreach w [winfo children .] {
      if {[string match .tanchaung* $w] && [winfo ismapped $w]} {lappend mapped $w}
    }
    if {[llength $mapped] > $::most_at_once} {set ::most_at_once [llength $mapped]}
    foreach w $mapped {
      if {![info exists ::first_seen($w)]} {
        set ::first_seen($w) [clock milliseconds]
        lappend ::shown [$w.body.message cget -text]
      } elseif {[clock milliseconds] - $::first_seen($w) > 300} {
        $w.body.ok invoke
      }
    }
    after 5 watch_dialogs
  }
  after 5 watch_dialogs
)";

struct WineWindow : ::testing::Test {
  testing::WorkingDirectory working_directory;
  Tcl_Interp* interp = nullptr;
  std::unique_ptr<Window> window;

  void SetUp() override {
    Tcl_FindExecutable(nullptr);
    interp = Tcl_CreateInterp();
    window = start_window(interp, "vapor");
    ASSERT_NE(window, nullptr) << tcl_error_text(interp);
    window->state.open_path = [](const std::filesystem::path&) {};
    eval("wm deiconify .; raise .; focus -force .; update; after 500; update");
    eval(watch_dialogs);
  }
  void TearDown() override {
    if (interp != nullptr) Tcl_DeleteInterp(interp);
    window.reset();
  }
  std::string eval(const std::string& script) {
    const auto result = tcl_eval_fixed(interp, script.c_str());
    EXPECT_TRUE(result.has_value()) << script << "\n" << tcl_error_text(interp);
    return result.value_or("");
  }
  void pointer_to(const std::string& widget) {
    std::istringstream at(eval("list [expr {[winfo rootx " + widget + "] + [winfo width " + widget +
                               "] / 2}] [expr {[winfo rooty " + widget + "] + [winfo height " +
                               widget + "] / 2}]"));
    int x = 0, y = 0;
    at >> x >> y;
    SetCursorPos(x, y);
  }
  // The first button pressed or let go where the pointer stands, as the mouse would.
  static void button(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
    Sleep(60);
  }
  Texts shown() {
    Texts texts;
    const int count = std::stoi(eval("llength $::shown"));
    for (int i = 0; i < count; ++i) texts.push_back(eval("lindex $::shown " + std::to_string(i)));
    return texts;
  }
  void let_everything_run(int milliseconds) {
    eval("set ::done 0; after " + std::to_string(milliseconds) + " {set ::done 1}; vwait ::done");
  }
};

std::string message(int number) {
  return std::string(wing[static_cast<std::size_t>(number)]);
}

// Three clicks of 按格式查找 (its box unchanged: message 7 each) made while the program reads
// no input, as during a refresh's walk, then a dialog: each click runs once, after it.
TEST_F(WineWindow, ClicksMadeWhileTheProgramWorksEachRunOnceAfterTheDialog) {
  pointer_to(".row5.format");
  for (int i = 0; i < 3; ++i) {
    button(true);
    button(false);
    Sleep(400);  // apart, so that no double click is made of them
  }
  window->ui.show_dialog("first", dialog_x, dialog_y);
  let_everything_run(3000);
  EXPECT_EQ(shown(), (Texts{"first", message(7), message(7), message(7)}));
  EXPECT_EQ(eval("set ::most_at_once"), "1");
  EXPECT_EQ(eval(".row5.format instate pressed"), "0");
}

// A press of 刷新目录 (no drive ticked: message 1) made before a dialog and let go while the
// dialog is up runs once, after it, and leaves the button as it was.
TEST_F(WineWindow, AClickSplitByADialogRunsOnceAfterIt) {
  pointer_to(".refresh");
  button(true);
  eval(R"(
    proc release_once_shown {} {
      if {[llength $::shown] == 0} {
        after 10 release_once_shown
        return
      }
      chazhao_release
    }
    after 10 release_once_shown
  )");
  tcl_create_command(interp, "chazhao_release", [](const std::vector<std::string>&) {
    button(false);
    return std::string();
  });
  window->ui.show_dialog("first", dialog_x, dialog_y);
  let_everything_run(2000);
  EXPECT_EQ(shown(), (Texts{"first", message(1)}));
  EXPECT_EQ(eval("set ::most_at_once"), "1");
  EXPECT_EQ(eval(".refresh instate pressed"), "0");
}

}  // namespace
}  // namespace chazhao
