// The window under Wine, given real input through the system's input queue (SendInput):
// presses made while the program reads no input, before and across a dialog, each run once,
// after the dialog, never beside it.
#include <gtest/gtest.h>
#include <tcl.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tcl_call.h"
#include "app/window_start.h"
#include "index/index_file.h"
#include "messages/messages.h"
#include "platform/path_text.h"
#include "support/scratch_folder.h"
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

// Closed, as the title bar's button or Alt+F4 closes it (the system command SC_CLOSE), while
// a refresh walks Z:, which under Wine stands for the whole Linux file system and takes long:
// the window is gone within half a second, and the former index stays as it was. (The
// command itself may still wait for a walker inside a long listing; the program then ends
// without it, see app/end_when_closed.h, which a test program cannot use.)
TEST_F(WineWindow, ClosingTheWindowDuringARefreshEndsItAtOnceAndKeepsTheFormerIndex) {
  const auto& drives = window->state.drives;
  const auto z = std::find(drives.begin(), drives.end(), "Z:/");
  ASSERT_NE(z, drives.end()) << "no drive Z: in this Wine prefix";
  eval("set drive_vars(" + std::to_string(z - drives.begin()) + ") 1");
  const std::filesystem::path index = path_from_text(index_file_name);
  testing::write_file(index, "the former index");
  const HWND frame = reinterpret_cast<HWND>(std::stoull(eval("wm frame ."), nullptr, 16));
  ASSERT_NE(frame, nullptr);
  std::chrono::steady_clock::time_point asked;
  std::chrono::steady_clock::time_point destroyed;
  tcl_create_command(interp, "chazhao_note_destroyed", [&](const std::vector<std::string>&) {
    destroyed = std::chrono::steady_clock::now();
    return std::string();
  });
  eval("bind . <Destroy> {+if {\"%W\" eq \".\"} chazhao_note_destroyed}");
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    asked = std::chrono::steady_clock::now();
    PostMessageW(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  tcl_eval_fixed(interp, ".refresh invoke");
  const auto ended = std::chrono::steady_clock::now();
  closer.join();
  const std::chrono::duration<double> gone = destroyed - asked;
  const std::chrono::duration<double> after_the_close = ended - asked;
  const std::chrono::duration<double> in_all = ended - start;
  std::printf(
      "the window went %.3f s after the close; the refresh ended %.3f s after it, %.3f s "
      "after it began\n",
      gone.count(), after_the_close.count(), in_all.count());
  EXPECT_LT(gone.count(), 0.5);
  EXPECT_FALSE(window->ui.window_alive());
  EXPECT_TRUE(testing::read_file(index) == "the former index") << "the index was replaced";
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path());
  EXPECT_EQ(left.size(), 1u);
}

}  // namespace
}  // namespace chazhao
