/*
 * Works the window's controls as a user would and checks what the rest of the program gets from
 * them. Scripts invoke buttons or fill text boxes, and the answers are read through window->ui;
 * the progress bar goes the other way, set through window->ui and read from the widget.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/messages.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;
using Texts = std::vector<std::string>;

TEST_F(WindowFixture, DriveBoxesStartUntickedAndGiveTheTickedDrivesInOrder) {
  // The drives are the two letters the fixture put in its map.
  EXPECT_EQ(window->state.drives, (Texts{"C:/", "D:/"}));
  EXPECT_EQ(eval("lmap w [pack slaves .row1] {$w instate selected}"), "0 0");
  EXPECT_EQ(window->ui.selected_drives(), Texts{});
  // D: is ticked before C:, yet C: comes first in the answer below: the order is that of the
  // boxes, not of the ticks. Invoking a ticked box again unticks it.
  eval(".row1.drive1 invoke");
  EXPECT_EQ(window->ui.selected_drives(), Texts{"D:/"});
  eval(".row1.drive0 invoke");
  EXPECT_EQ(window->ui.selected_drives(), (Texts{"C:/", "D:/"}));
  eval(".row1.drive1 invoke");
  EXPECT_EQ(window->ui.selected_drives(), Texts{"C:/"});
}

TEST_F(WindowFixture, NoCategoryAtStartThenTheChosenOnesValue) {
  EXPECT_EQ(window->ui.chosen_category(), "");
  EXPECT_EQ(eval("lmap w [pack slaves .row3] {$w instate selected}"), "0 0 0 0 0 0 0 0 0 0");
  // The number in the widget's name is the category's value, not its place in the row: category9
  // stands fifth.
  eval(".row3.category9 invoke");
  EXPECT_EQ(window->ui.chosen_category(), "9");
  eval(".row3.category10 invoke");
  EXPECT_EQ(window->ui.chosen_category(), "10");
}

TEST_F(WindowFixture, PromptsAreRealContentAndTheWholeBoxIsTheQuery) {
  EXPECT_EQ(window->ui.query_text(), "输入查找内容");
  EXPECT_EQ(window->ui.format_text(), "输入查找格式");
  // What the user types, line breaks included, is the query exactly.
  eval(".row4.input_window delete 1.0 end; .row4.input_window insert end \" cat\\n\"");
  eval(".row4.geshi_window delete 1.0 end; .row4.geshi_window insert end .JPG");
  // Only the newline that a Tk text widget keeps at its end is left off; the typed one and the
  // leading space stay.
  EXPECT_EQ(window->ui.query_text(), " cat\n");
  EXPECT_EQ(window->ui.format_text(), ".JPG");
}

TEST_F(WindowFixture, ProgressBarFollowsMaximumValueAndStop) {
  window->ui.set_progress_maximum(40);
  window->ui.set_progress_value(10);
  // Compared as numbers, so that 40 and 40.0 count as the same.
  EXPECT_EQ(std::stod(eval(".progress cget -maximum")), 40.0);
  EXPECT_EQ(std::stod(eval(".progress cget -value")), 10.0);
  window->ui.stop_progress();
  EXPECT_EQ(std::stod(eval(".progress cget -value")), 0.0);
}

TEST_F(WindowFixture, ButtonsRunTheirCommands) {
  // Each command's first failure shows which one ran: no drive ticked for the refresh,
  // no category for the search, the format box unchanged for the format search.
  answer_dialogs();
  eval(".refresh invoke");
  eval(".row5.search invoke");
  eval(".row5.format invoke");
  // The texts come in the order the buttons were invoked, and the last two are alike, so a button
  // that ran nothing would show as a list one text short.
  EXPECT_EQ(answered_dialog_texts(),
            (Texts{std::string(wing[1]), std::string(wing[7]), std::string(wing[7])}));
  window->ui.append_text("some text\n");
  eval(".clear invoke");
  EXPECT_EQ(window->ui.results_text(), "");
}

}  // namespace
}  // namespace chazhao
