/*
 * Clamps the main window's position on each axis separately, and takes the whole screen where the
 * desktop reports no work area.
 */
#include "app/window_placement.h"

#include <tk.h>

#include <algorithm>

namespace chazhao {
namespace {

constexpr WindowPosition preferred_position{500, 100};

int place_along(int preferred, int size, int area_start, int area_size) {
  const int furthest = area_start + area_size - size;
  // The outer max wins for an oversized window: size 1200 in an area of 1000 starting at 0 gives
  // furthest -200, result 0.
  return std::max(area_start, std::min(preferred, furthest));
}

}  // namespace

WindowPosition place_main_window(int width, int height, const ScreenArea& work_area) {
  return {place_along(preferred_position.x, width, work_area.x, work_area.width),
          place_along(preferred_position.y, height, work_area.y, work_area.height)};
}

ScreenArea work_area_or_screen(Tcl_Interp* interp) {
  if (auto area = desktop_work_area(interp)) return *area;
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return {};
  return {0, 0, WidthOfScreen(Tk_Screen(main)), HeightOfScreen(Tk_Screen(main))};
}

}  // namespace chazhao
