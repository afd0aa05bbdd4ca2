#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "messages/messages.h"
#include "platform/path_text.h"
#include "window_fixture.h"

namespace chazhao {
namespace {

using testing::WindowFixture;
using Texts = std::vector<std::string>;

TEST_F(WindowFixture, TclErrorEndsOnlyTheCommandItHappenedIn) {
  // Without the results area every call on it fails; the search within results stops
  // at its first one, quietly, and the window goes on.
  eval("destroy .row6.output_window");
  answer_dialogs();
  eval(".row5.within invoke");
  eval(".clear invoke");
  EXPECT_EQ(answered_dialog_texts(), Texts{});
  EXPECT_EQ(eval("winfo exists ."), "1");
  // The next command runs normally and reaches its dialog.
  answer_dialogs();
  eval(".refresh invoke");
  EXPECT_EQ(answered_dialog_texts(), Texts{std::string(wing[1])});
}

TEST_F(WindowFixture, AWindowVariableThatCannotBeReadEndsTheCommandBeforeItsEffects) {
  // C: is ticked, D:'s variable is gone: the refresh cannot know the ticked drives, so it
  // walks none, writes no index and shows nothing.
  eval("set drive_vars(0) 1; unset drive_vars(1)");
  answer_dialogs();
  eval(".refresh invoke");
  EXPECT_EQ(answered_dialog_texts(), Texts{});
  EXPECT_FALSE(std::filesystem::exists(path_from_text(index_file_name)));
  EXPECT_EQ(eval("winfo exists ."), "1");
}

TEST_F(WindowFixture, ErrorsReachingTheEventLoopShowNothing) {
  eval("after 0 {error boom}; update");
  EXPECT_EQ(eval("lsearch -all -inline [winfo children .] .bgerror*"), "");
  EXPECT_EQ(eval("wm stackorder ."), ".");
}

TEST_F(WindowFixture, ClosingTheWindowDuringEventsEndsTheCommandQuietly) {
  window->ui.append_text("before\n");
  eval("after 0 {destroy .}");
  EXPECT_FALSE(window->ui.process_events());
  // Every later call is a no-op; none reaches the destroyed widgets or blocks.
  window->ui.append_text("after\n");
  window->ui.show_dialog("never shown", dialog_x, dialog_y);
  EXPECT_EQ(window->ui.results_text(), "");
  EXPECT_EQ(window->ui.selected_drives(), Texts{});
  EXPECT_FALSE(window->ui.process_events());
  // A click binding run now (a queued event, say) ends at once.
  EXPECT_EQ(eval("chazhao_open1 1 1"), "");
}

}  // namespace
}  // namespace chazhao
