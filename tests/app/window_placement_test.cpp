/*
 * Compares place_main_window with a table of window sizes and screen areas.
 */
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace chazhao {
namespace {

TEST(PlaceMainWindow, AtFiveHundredHundredWhereItFitsOtherwiseJustEnoughLeftAndUp) {
  struct Case {
    const char* what;
    int width;
    int height;
    ScreenArea area;
    int x;
    int y;
  };
  // Areas read left, top, width, height. For "panel above and left" the right edge is 60 + 1306 =
  // 1366, less 882 gives 484; the bottom is 30 + 738 = 768, less 700 gives 68. A window larger
  // than the area starts at the area's left and top.
  const Case cases[] = {
      {"fits", 880, 600, {0, 0, 1920, 1080}, 500, 100},
      {"fits exactly", 866, 668, {0, 0, 1366, 768}, 500, 100},
      {"too wide by one", 867, 600, {0, 0, 1366, 768}, 499, 100},
      {"small screen", 882, 607, {0, 0, 1366, 768}, 484, 100},
      {"task bar below", 882, 700, {0, 0, 1366, 728}, 484, 28},
      {"panel above and left", 882, 700, {60, 30, 1306, 738}, 484, 68},
      {"larger than the area", 2000, 900, {0, 0, 1366, 768}, 0, 0},
      {"larger than an offset area", 2000, 900, {60, 30, 1306, 738}, 60, 30},
      {"area right of the origin", 400, 300, {600, 200, 800, 600}, 600, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPosition at = place_main_window(c.width, c.height, c.area);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

}  // namespace
}  // namespace chazhao
