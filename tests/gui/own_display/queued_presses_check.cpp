// Run by own_display.sh under openbox: real presses (xdotool) made while the program works or
// a dialog is up, each of which runs exactly once, never beside a dialog; and a close while a
// refresh walks a tree that takes seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/tcl_call.h"
#include "index/index_file.h"
#include "messages/messages.h"
#include "own_display/real_input.h"
#include "own_display/slow_listing.h"
#include "platform/path_text.h"
#include "support/scratch_folder.h"
#include "window_fixture.h"

// Last: Xlib's macros would spoil the test framework's headers.
#include <tk.h>

namespace chazhao {
namespace {

using testing::shown_dialogs;
using testing::WindowFixture;
using Texts = std::vector<std::string>;
using Seconds = std::chrono::duration<double>;

std::string message(int number) {
  return std::string(wing[static_cast<std::size_t>(number)]);
}

// "x y": the middle of a control on the screen, where xdotool's clicks go.
std::string middle_of(WindowFixture& f, const std::string& widget) {
  return f.eval("list [expr {[winfo rootx " + widget + "] + [winfo width " + widget +
                "] / 2}] [expr {[winfo rooty " + widget + "] + [winfo height " + widget +
                "] / 2}]");
}

// The main window up front and the dialogs watched (each answered after 300 ms).
void prepare(WindowFixture& f) {
  ASSERT_NE(f.eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  f.eval(testing::watch_dialogs);
  testing::define_wait_for_queued(f.interp);
  f.eval("raise .; update; after 300; update");
}

void let_everything_run(WindowFixture& f, int milliseconds) {
  f.eval("set ::done 0; after " + std::to_string(milliseconds) + " {set ::done 1}; vwait ::done");
}

bool drawn_pressed(WindowFixture& f, const std::string& button) {
  return f.eval(button + " instate pressed") == "1";
}

// Presses made while the refresh walks (the window reads no input then): each runs once,
// after the refresh's closing dialog, in the order made, each dialog after the last.
TEST_F(WindowFixture, PressesMadeDuringARefreshEachRunOnceAfterIt) {
  prepare(*this);
  testing::make_slow_chain(tree.path / "c", 60);
  eval("set drive_vars(0) 1");
  const std::string format = middle_of(*this, ".row5.format");
  const std::string search = middle_of(*this, ".row5.search");
  const std::string clear = middle_of(*this, ".clear");
  struct Case {
    const char* presses;
    std::string xdotool;
    Texts shown;
    std::string results_after;
  };
  // 按格式查找 with its box unchanged clears the area and shows message 7; 查找文件 with no
  // category shows it and leaves the area as it is, for 清屏 to clear.
  const std::string notice = "['C:/']目录建立中请等待......\n";
  const Case cases[] = {
      {"按格式查找 three times",
       "mousemove " + format + " click --repeat 3 --delay 150 1",
       {message(2), message(7), message(7), message(7)},
       ""},
      {"查找文件, then 清屏",
       "mousemove " + search + " click 1 sleep 0.2 mousemove " + clear + " click 1",
       {message(2), message(7)},
       ""},
      {"查找文件 alone", "mousemove " + search + " click 1", {message(2), message(7)}, notice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    eval("set ::most_at_once 0; set ::shown {}");
    eval("exec sh -c {sleep 0.4; xdotool " + c.xdotool + "} &");
    const auto start = std::chrono::steady_clock::now();
    eval(".refresh invoke");
    const Seconds took = std::chrono::steady_clock::now() - start;
    ASSERT_GT(took.count(), 1.5) << "the walk was over before the presses were made";
    let_everything_run(*this, 2500);
    EXPECT_EQ(shown_dialogs(interp), c.shown);
    EXPECT_EQ(eval("set ::most_at_once"), "1");
    EXPECT_EQ(window->ui.results_text(), c.results_after);
    for (const char* button : {".row5.format", ".row5.search", ".clear"}) {
      EXPECT_FALSE(drawn_pressed(*this, button)) << button;
    }
  }
}

// Keys typed into the query box while the refresh walks land there, once each, after the
// refresh's closing dialog.
TEST_F(WindowFixture, KeysTypedDuringARefreshReachTheQueryBoxAfterIt) {
  prepare(*this);
  testing::make_slow_chain(tree.path / "c", 60);
  eval("set drive_vars(0) 1");
  eval("exec xdotool mousemove " + middle_of(*this, ".row4.input_window") + " click 1");
  eval("after 300; update; .row4.input_window mark set insert end");
  ASSERT_EQ(eval("focus"), ".row4.input_window");
  eval("exec sh -c {sleep 0.4; xdotool type --delay 60 cat} &");
  eval(".refresh invoke");
  let_everything_run(*this, 1500);
  EXPECT_EQ(shown_dialogs(interp), Texts{message(2)});
  EXPECT_EQ(window->ui.query_text(), "输入查找内容cat");
}

// Presses waiting at an event point of a content search run there, nested, each once: the
// first one's dialog does not swallow the others.
TEST_F(WindowFixture, PressesQueuedDuringAContentScanEachRunOnceInIt) {
  prepare(*this);
  for (int i = 0; i < 5; ++i) tree.file("c/d" + std::to_string(i) + ".docx", "no document");
  eval("set drive_vars(0) 1; .refresh invoke");
  ASSERT_EQ(shown_dialogs(interp), Texts{message(2)});
  eval(".row3.category5 invoke; set ::most_at_once 0; set ::shown {}");
  // At the scan's first event point: three real presses, in the queue before it reads it.
  eval("after 0 {exec xdotool mousemove " + middle_of(*this, ".row5.format") +
       " click --repeat 3 --delay 150 1; chazhao_wait_for_queued ButtonRelease 3}");
  eval(".row5.search invoke");
  let_everything_run(*this, 1000);
  EXPECT_EQ(shown_dialogs(interp), (Texts{message(7), message(7), message(7), message(5)}));
  EXPECT_EQ(eval("set ::most_at_once"), "1");
  EXPECT_FALSE(drawn_pressed(*this, ".row5.format"));
}

// A press of 刷新目录 (no drive ticked: message 1) made before a dialog and released once the
// dialog shows: waiting unread as the dialog came, or already taken in by the window (the
// button drawn pressed). Either way it runs once, after the dialog, and the button is not
// left drawn pressed.
TEST_F(WindowFixture, APressSplitByADialogRunsOnceAfterItAndIsNotLeftPressed) {
  prepare(*this);
  eval("exec xdotool mousemove " + middle_of(*this, ".refresh") + "; after 300; update");
  eval(R"(
    proc release_once_shown {} {
      if {[llength $::shown] == 0} {
        after 10 release_once_shown
        return
      }
      exec xdotool mouseup 1
    }
  )");
  for (const bool taken_in : {false, true}) {
    SCOPED_TRACE(taken_in ? "taken in before the dialog" : "unread as the dialog came");
    eval("set ::most_at_once 0; set ::shown {}");
    eval("exec xdotool mousedown 1; chazhao_wait_for_queued ButtonPress");
    if (taken_in) {
      eval("update");
      ASSERT_TRUE(drawn_pressed(*this, ".refresh"));
    }
    eval("after 10 release_once_shown");
    window->ui.show_dialog("first", dialog_x, dialog_y);
    let_everything_run(*this, 1500);
    EXPECT_EQ(shown_dialogs(interp), (Texts{"first", message(1)}));
    EXPECT_EQ(eval("set ::most_at_once"), "1");
    EXPECT_FALSE(drawn_pressed(*this, ".refresh"));
  }
}

// Closed while the refresh walks a tree that takes seconds: the window is gone and the
// command over within half a second, the former index as it was and nothing else left in the
// working directory.
TEST_F(WindowFixture, ClosingTheWindowDuringARefreshEndsItAtOnceAndKeepsTheFormerIndex) {
  ASSERT_NE(eval("exec xprop -root _NET_SUPPORTING_WM_CHECK"), "") << "no window manager";
  testing::make_slow_chain(tree.path / "c", 60);
  const std::filesystem::path index = path_from_text(index_file_name);
  testing::write_file(index, "the former index");
  eval("set drive_vars(0) 1; update");
  const unsigned long wrapper = testing::wrapper_of(interp, ".");
  ASSERT_NE(wrapper, 0u);
  std::chrono::steady_clock::time_point asked;
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    asked = std::chrono::steady_clock::now();
    testing::ask_to_close(wrapper);
  });
  const auto start = std::chrono::steady_clock::now();
  tcl_eval_fixed(interp, ".refresh invoke");
  const auto ended = std::chrono::steady_clock::now();
  closer.join();
  const Seconds after_the_close = ended - asked;
  const Seconds in_all = ended - start;
  std::printf("the refresh ended %.3f s after the close, %.3f s after it began\n",
              after_the_close.count(), in_all.count());
  EXPECT_LT(after_the_close.count(), 0.5);
  EXPECT_FALSE(window->ui.window_alive());
  // Tk's event loop ends with the last main window: the program ends.
  EXPECT_EQ(Tk_GetNumMainWindows(), 0);
  EXPECT_TRUE(testing::read_file(index) == "the former index") << "the index was replaced";
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(std::filesystem::equivalent(left[0], index));
}

}  // namespace
}  // namespace chazhao
