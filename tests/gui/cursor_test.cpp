#include <gtest/gtest.h>

#include <string>

#include "app/cursors.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;

const std::string area = ".row6.output_window";

// The area's pointer after the pointer moves onto the first character of a line. The real
// pointer is first put in the screen's corner, away from every window: the window tests share
// one display, and a window mapped or raised under the pointer by another test sends this one
// real pointer events that move the area's idea of where the pointer is.
std::string cursor_over_line(WindowFixture& f, int line) {
  const std::string index = std::to_string(line) + ".0";
  f.eval(
      "event generate . <Motion> -warp 1 -x [expr {-[winfo rootx .]}] "
      "-y [expr {-[winfo rooty .]}]; update");
  f.eval(area + " see " + index + "; update");
  f.eval("lassign [" + area + " bbox " + index + "] x y w h\n" + "event generate " + area +
         " <Motion> -x [expr {$x + 1}] -y [expr {$y + $h / 2}]; update");
  return f.eval(area + " cget -cursor");
}

TEST_F(WindowFixture, PointingHandOverLinkLinesTextCursorElsewhere) {
  window->ui.append_text("plain line\n");
  eval(area + " insert end C://a.txt\\nC://b.txt\\n link");
  window->ui.append_path_link("C://c.docx");
  window->ui.append_text("content under it\n");
  struct Case {
    int line;
    const char* cursor;
  };
  // Back and forth, so that each change is one of leaving or entering a link.
  const Case cases[] = {{1, "xterm"}, {2, "hand2"}, {3, "hand2"}, {5, "xterm"},
                        {4, "hand2"}, {1, "xterm"}, {4, "hand2"}, {2, "hand2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(cursor_over_line(*this, c.line), c.cursor) << "line " << c.line;
  }
}

TEST_F(WindowFixture, BusyCursorWhileACommandRunsRestoredHoweverItEnds) {
  // Seen from inside the command: at its dialog, and at an event point of a refresh.
  eval(R"(
    proc note_cursors {} {
      lappend ::noted [list [. cget -cursor] [.row6.output_window cget -cursor] \
          [.row3.category1 cget -cursor]]
    }
    proc answer_noting {} {
      foreach w [winfo children .] {
        if {[string match .tanchaung* $w] && [winfo ismapped $w]} {
          note_cursors
          lappend ::dialog_cursors [$w cget -cursor]
          $w.body.ok invoke
        }
      }
      after 20 answer_noting
    }
    set ::noted {}
    set ::dialog_cursors {}
    after 20 answer_noting
  )");
  const std::string idle = "{} xterm {}";
  const std::string busy = "watch watch watch";

  // No drive ticked: a dialog, then the end. While the dialog waits for the user the
  // main window shows its own cursors.
  eval(".refresh invoke");
  EXPECT_EQ(eval("set ::noted"), "{" + idle + "}");
  EXPECT_EQ(eval("set ::dialog_cursors"), "{}") << "the dialog keeps its own pointer";
  eval("note_cursors");
  EXPECT_EQ(eval("lindex $::noted end"), idle);

  // A refresh that processes events, with a nested command (清屏) run at that point.
  eval("set ::noted {}; set drive_vars(0) 1; after 0 {note_cursors; .clear invoke; note_cursors}");
  eval(".refresh invoke");
  eval("note_cursors");
  EXPECT_EQ(eval("lrange $::noted 0 1"), "{" + busy + "} {" + busy + "}");
  EXPECT_EQ(eval("lindex $::noted end"), idle);

  // A dialog in the middle of a command's work: the busy cursor comes back after it.
  eval("set ::noted {}");
  {
    BusyCursor busy(interp);
    window->ui.show_dialog("coverage", 750, 500);
    eval("note_cursors");
  }
  eval("note_cursors");
  EXPECT_EQ(eval("set ::noted"), "{" + idle + "} {" + busy + "} {" + idle + "}");

  // A command that stops on a failure (its results area is gone) restores it too.
  eval("destroy .row6.output_window; .row5.within invoke");
  EXPECT_EQ(eval("list [. cget -cursor] [.row3.category1 cget -cursor]"), "{} {}");
  eval("after cancel answer_noting");
}

}  // namespace
}  // namespace chazhao
