#pragma once

#include <tcl.h>

#include <optional>

namespace chazhao {

// A rectangle of the screen, in pixels.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct WindowPosition {
  int x = 0;
  int y = 0;
};

// Where the main window's top-left corner goes: (500, 100) where a window of this size fits
// the work area from there; otherwise moved left and up just enough, but never left of or
// above the work area's origin (a window larger than the area keeps its top-left corner in
// view).
WindowPosition place_main_window(int width, int height, const ScreenArea& work_area);

// The part of the screen that windows may cover (the screen less task bars and panels), as
// the desktop reports it; nullopt where it reports none. One implementation per platform.
std::optional<ScreenArea> desktop_work_area(Tcl_Interp* interp);

// The desktop's work area, or else the whole screen of the main window.
ScreenArea work_area_or_screen(Tcl_Interp* interp);

}  // namespace chazhao
