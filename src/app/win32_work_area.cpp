// The work area of the primary monitor: the screen less the task bar.
#include <windows.h>

#include "app/window_placement.h"

namespace chazhao {

std::optional<ScreenArea> desktop_work_area(Tcl_Interp* /*interp*/) {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
  if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
  return ScreenArea{static_cast<int>(area.left), static_cast<int>(area.top),
                    static_cast<int>(area.right - area.left),
                    static_cast<int>(area.bottom - area.top)};
}

}  // namespace chazhao
