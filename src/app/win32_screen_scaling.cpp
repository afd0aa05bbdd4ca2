// The program declares itself aware of each monitor's pixels per inch (win/chazhao.manifest),
// so Windows scales nothing for it; Tk takes its scaling from the screen's device context,
// which gives the system's figure, that of the main monitor when the user logged on. The
// monitor the window opens on may have another: its own figure comes from GetDpiForMonitor
// (Windows 8.1 and later, in shcore.dll, looked up at run time so that the program still
// starts on older systems, where the system's figure stands).
#include <windows.h>

#include <string>

#include "app/screen_scaling.h"
#include "app/tcl_call.h"

namespace chazhao {
namespace {

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int effective_dpi = 0;  // MDT_EFFECTIVE_DPI

UINT monitor_dpi(POINT at) {
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  if (shcore == nullptr) return 0;
  UINT dpi = 0;
  const auto get_dpi = reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (get_dpi != nullptr && SUCCEEDED(get_dpi(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST),
                                              effective_dpi, &dpi_x, &dpi_y))) {
    dpi = dpi_y;
  }
  FreeLibrary(shcore);
  return dpi;
}

}  // namespace

void follow_monitor_scaling(Tcl_Interp* interp) {
  // The main window's place (window_placement.h), or nearer the screen's origin.
  const POINT at{500, 100};
  const UINT dpi = monitor_dpi(at);
  if (dpi == 0) return;
  tcl_call(interp, {"tk", "scaling", std::to_string(dpi / 72.0)});
}

}  // namespace chazhao
