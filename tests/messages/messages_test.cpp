/*
 * Pins the user-facing texts character for character: the numbered table, the dialog opened from
 * it, and the messages built from drive lists, counts and dates. The dialog goes to a recording
 * UI, so its text and size can be compared afterwards.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>

#include "support/recording_ui.h"

namespace chazhao {
namespace {

TEST(Messages, NumberedTextsAreExact) {
  const std::vector<std::string_view> expected = {"该文件已不存在，清刷新目录后再试！",
                                                  "请选择需要建立目录的硬盘!",
                                                  "目录建立完成，可进行搜索!",
                                                  "请选择需要查找的硬盘!",
                                                  "还未建立目录!",
                                                  "未找到内容!",
                                                  "没有建立搜索目录\n进入后请选择盘符后刷新目录!",
                                                  "未输入格式!"};
  // A size mismatch ends the test here, so the loop never indexes past the end of a shorter table.
  ASSERT_EQ(wing.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wing[i], expected[i]) << i;
}

TEST(Messages, TanchaungShowsTheNumberedMessageAt870x500) {
  testing::RecordingUi ui;
  // Numbers count from zero, so 6 picks the seventh text of the table.
  tanchaung(ui, 6);
  ASSERT_EQ(ui.dialogs.size(), 1u);
  EXPECT_EQ(ui.dialogs[0],
            (testing::RecordedDialog{"没有建立搜索目录\n进入后请选择盘符后刷新目录!", 870, 500}));
}

TEST(Messages, ListTextQuotesEachDriveAndKeepsDuplicates) {
  struct Case {
    std::vector<std::string> drives;
    std::string text;
  };
  // An empty list still gives its brackets, and the comma and space stand only between items.
  const std::vector<Case> cases = {
      {{}, "[]"},
      {{"C:/"}, "['C:/']"},
      {{"C:/", "D:/"}, "['C:/', 'D:/']"},
      {{"C:/", "C:/"}, "['C:/', 'C:/']"},
  };
  for (const auto& c : cases) EXPECT_EQ(list_text(c.drives), c.text);
}

TEST(Messages, ComposedMessagesJoinTheirPiecesWithNothingBetween) {
  const std::vector<std::string> d = {"D:/"};
  EXPECT_EQ(coverage_warning(d), "目录内没有['D:/']盘");
  EXPECT_EQ(completion_message(12), "完成搜索,已找到12个内容。");
  EXPECT_EQ(completion_message(0), "完成搜索,已找到0个内容。");
  const std::vector<std::string> cd = {"C:/", "D:/"};
  EXPECT_EQ(index_report("2026-01-02 03:04:05", cd),
            "目录创建日期2026-01-02 03:04:05\n已建立目录['C:/', 'D:/']");
  // Differs from numbered text 5, which ends in an exclamation mark.
  EXPECT_EQ(plain_not_found, "未找到内容");
}

}  // namespace
}  // namespace chazhao
