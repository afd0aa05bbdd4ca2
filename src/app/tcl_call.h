#pragma once

#include <tcl.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// The one place that calls into Tcl. Every word travels as an argument object, converted
// with to_tcl_text; results come back through from_tcl_text. Outside text is never pasted
// into a script. nullopt means Tcl reported an error (its message is the interpreter's
// result, see tcl_error_text).

std::optional<std::string> tcl_call(Tcl_Interp* interp,
                                    std::initializer_list<std::string_view> words);
std::optional<std::string> tcl_call(Tcl_Interp* interp, std::span<const std::string> words);
std::optional<std::string> tcl_call(Tcl_Interp* interp, std::span<const std::string_view> words);

// Evaluates a script written into the program (never one assembled from outside text).
std::optional<std::string> tcl_eval_fixed(Tcl_Interp* interp, const char* script);

// Global variables (a plain name or an array element "name(key)").
bool tcl_set_var(Tcl_Interp* interp, std::string_view name, std::string_view value);
std::optional<std::string> tcl_get_var(Tcl_Interp* interp, std::string_view name);
// A global variable holding bytes as they are (a Tcl byte array: image data, say).
bool tcl_set_bytes_var(Tcl_Interp* interp, std::string_view name, std::span<const std::byte> bytes);
bool tcl_unset_var(Tcl_Interp* interp, std::string_view name);

// Whether the interpreter and its main window still exist: the user may close the window
// while a command lets events run.
bool tk_window_alive(Tcl_Interp* interp);

// Runs every event that waits, idle redraws included, without waiting for more (as `update`
// does); stops early once the main window is gone.
void tcl_run_pending_events(Tcl_Interp* interp);

// The interpreter's current result as program text (the message after an error).
std::string tcl_error_text(Tcl_Interp* interp);

// A Tcl command that runs `action` with its arguments (the words after the command name),
// converted to program text. What the action returns becomes the command's result. An
// exception escaping the action becomes a Tcl error of that command, never a crash.
using TclAction = std::function<std::string(const std::vector<std::string>& args)>;
bool tcl_create_command(Tcl_Interp* interp, std::string_view name, TclAction action);

}  // namespace chazhao
