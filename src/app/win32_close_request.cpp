// A close from the title bar, the system menu or Alt+F4 reaches a window as the system
// command SC_CLOSE, or first as a press on the close button; the thread's message queue holds
// what Tk has not read yet.
#include <windows.h>

#include "app/close_request.h"

namespace chazhao {
namespace {

// The first queued message of this kind, if `is_close` holds for it; then taken out.
template <typename IsClose>
bool take_first(UINT kind, IsClose is_close) {
  MSG message;
  if (PeekMessageW(&message, nullptr, kind, kind, PM_NOREMOVE) == 0 || !is_close(message)) {
    return false;
  }
  PeekMessageW(&message, nullptr, kind, kind, PM_REMOVE);
  return true;
}

}  // namespace

bool take_close_request(Tcl_Interp* /*interp*/) {
  return take_first(WM_SYSCOMMAND, [](const MSG& m) { return (m.wParam & 0xFFF0) == SC_CLOSE; }) ||
         take_first(WM_NCLBUTTONDOWN, [](const MSG& m) { return m.wParam == HTCLOSE; }) ||
         take_first(WM_CLOSE, [](const MSG&) { return true; });
}

}  // namespace chazhao
