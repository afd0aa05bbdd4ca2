/*
 * Reaches below Tk to the X server: peeks at queued events, finds a toplevel's outer window and
 * posts a close request to it. Peeking uses Tk's own connection, because the queue to look at
 * belongs to it; the close request opens another, so a second thread can send it while Tk is busy.
 */
#include "own_display/real_input.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "app/tcl_call.h"

// Last: Xlib's macros would spoil other headers.
#include <X11/Xlib.h>
#include <tk.h>

namespace chazhao::testing {
namespace {

struct Tally {
  int type;
  int seen;
};

Bool count_of_type(Display* /*display*/, XEvent* event, XPointer tally) {
  auto* t = reinterpret_cast<Tally*>(tally);
  if (event->type == t->type) ++t->seen;
  return False;  // looks at every queued event and takes none
}

}  // namespace

unsigned long wrapper_of(Tcl_Interp* interp, const std::string& toplevel_path) {
  Tk_Window toplevel = Tk_NameToWindow(interp, toplevel_path.c_str(), Tk_MainWindow(interp));
  if (toplevel == nullptr) return None;
  ::Window root = None;
  ::Window wrapper = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  // The parent comes back in `wrapper`, which stays None if the query fails; Xlib allocates the
  // child list and the caller must free it.
  XQueryTree(Tk_Display(toplevel), Tk_WindowId(toplevel), &root, &wrapper, &children, &count);
  if (children != nullptr) XFree(children);
  return wrapper;
}

void wait_for_queued(Tcl_Interp* interp, int type, int count) {
  Display* display = Tk_Display(Tk_MainWindow(interp));
  for (int tries = 0; tries < 300; ++tries) {
    // The round trip brings events the server has already sent into Xlib's queue; each try scans
    // it from a zero tally, so no event counts twice.
    XSync(display, False);
    Tally tally{type, 0};
    XEvent event;
    XCheckIfEvent(display, &event, count_of_type, reinterpret_cast<XPointer>(&tally));
    if (tally.seen >= count) return;
    usleep(10000);
  }
}

void define_wait_for_queued(Tcl_Interp* interp) {
  tcl_create_command(interp, "chazhao_wait_for_queued",
                     [interp](const std::vector<std::string>& args) {
                       // Any word but ButtonPress means ButtonRelease.
                       const int type = args.at(0) == "ButtonPress" ? ButtonPress : ButtonRelease;
                       wait_for_queued(interp, type, args.size() > 1 ? std::stoi(args[1]) : 1);
                       return std::string();
                     });
}

void ask_to_close(unsigned long wrapper) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = wrapper;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the message goes to the client that created the window; closing the
  // connection flushes it out.
  XSendEvent(display, wrapper, False, NoEventMask, &event);
  XCloseDisplay(display);
}

std::vector<std::string> shown_dialogs(Tcl_Interp* interp) {
  std::vector<std::string> shown;
  const auto count = tcl_eval_fixed(interp, "llength $::shown");
  // A failed count gives an empty list, an unreadable item "?".
  for (int i = 0; count && i < std::stoi(*count); ++i) {
    const std::string item = "lindex $::shown " + std::to_string(i);
    shown.push_back(tcl_eval_fixed(interp, item.c_str()).value_or("?"));
  }
  return shown;
}

}  // namespace chazhao::testing
