/*
 * Passes UTF-8 words between C++ and a Tcl interpreter and reports failure as an empty optional or
 * false. Calls go out as ready-made word lists, so spaces, brackets or dollar signs in a word are
 * never parsed as script; only the fixed scripts are parsed. In the other direction, a C++
 * callable registered as a command gets its arguments as strings and returns its result or error
 * through the interpreter. Evaluation is at global level, and both outcomes share the
 * interpreter's single result slot, so error text must be read before the next call replaces it.
 */
#include "app/tcl_call.h"

#include <tk.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/tcl_text.h"

namespace chazhao {
namespace {

// The object comes back with a reference count of zero: the caller must take a reference or hand
// it to a Tcl function that does.
Tcl_Obj* new_text_object(std::string_view text) {
  const std::string tcl = to_tcl_text(text);
  return Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size()));
}

std::string text_of(Tcl_Obj* object) {
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(object, &length);
  return from_tcl_text(std::string_view(bytes, static_cast<std::size_t>(length)));
}

template <typename Words>
std::optional<std::string> call_words(Tcl_Interp* interp, const Words& words) {
  std::vector<Tcl_Obj*> objects;
  objects.reserve(words.size());
  for (const auto& word : words) {
    Tcl_Obj* object = new_text_object(word);
    Tcl_IncrRefCount(object);
    objects.push_back(object);
  }
  // Keep the interpreter alive across the call: the command may destroy the window.
  Tcl_Preserve(interp);
  const int code =
      Tcl_EvalObjv(interp, static_cast<int>(objects.size()), objects.data(), TCL_EVAL_GLOBAL);
  for (Tcl_Obj* object : objects) Tcl_DecrRefCount(object);
  std::optional<std::string> result;
  // On failure the message stays in the interpreter's result, where tcl_error_text can find it.
  if (code == TCL_OK) result = text_of(Tcl_GetObjResult(interp));
  Tcl_Release(interp);
  return result;
}

int run_action(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const auto& action = *static_cast<TclAction*>(data);
  std::vector<std::string> args;
  // objv[0] is the command's own name, so an objc of 3 gives two arguments.
  args.reserve(objc > 0 ? static_cast<std::size_t>(objc - 1) : 0);
  for (int i = 1; i < objc; ++i) args.push_back(text_of(objv[i]));
  // No exception may leave this function, because its callers are Tcl's C frames; each becomes an
  // ordinary Tcl error.
  try {
    const std::string result = action(args);
    Tcl_SetObjResult(interp, new_text_object(result));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, new_text_object(e.what()));
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("command failed", -1));
  }
  return TCL_ERROR;
}

void delete_action(ClientData data) {
  delete static_cast<TclAction*>(data);
}

}  // namespace

std::optional<std::string> tcl_call(Tcl_Interp* interp,
                                    std::initializer_list<std::string_view> words) {
  return call_words(interp, words);
}

std::optional<std::string> tcl_call(Tcl_Interp* interp, std::span<const std::string> words) {
  return call_words(interp, words);
}

std::optional<std::string> tcl_call(Tcl_Interp* interp, std::span<const std::string_view> words) {
  return call_words(interp, words);
}

std::optional<std::string> tcl_eval_fixed(Tcl_Interp* interp, const char* script) {
  Tcl_Preserve(interp);
  std::optional<std::string> result;
  if (Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL) == TCL_OK) {
    result = text_of(Tcl_GetObjResult(interp));
  }
  Tcl_Release(interp);
  return result;
}

// With no separate element name passed, Tcl splits a name such as "a(0)" itself, so array elements
// can be set too.
bool tcl_set_var(Tcl_Interp* interp, std::string_view name, std::string_view value) {
  Tcl_Obj* name_object = new_text_object(name);
  Tcl_IncrRefCount(name_object);
  Tcl_Obj* set = Tcl_ObjSetVar2(interp, name_object, nullptr, new_text_object(value),
                                TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  Tcl_DecrRefCount(name_object);
  return set != nullptr;
}

std::optional<std::string> tcl_get_var(Tcl_Interp* interp, std::string_view name) {
  Tcl_Obj* name_object = new_text_object(name);
  Tcl_IncrRefCount(name_object);
  Tcl_Obj* value =
      Tcl_ObjGetVar2(interp, name_object, nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  std::optional<std::string> result;
  if (value != nullptr) result = text_of(value);
  Tcl_DecrRefCount(name_object);
  return result;
}

bool tcl_set_bytes_var(Tcl_Interp* interp, std::string_view name,
                       std::span<const std::byte> bytes) {
  Tcl_Obj* name_object = new_text_object(name);
  Tcl_IncrRefCount(name_object);
  // A byte array skips the text conversion, which could alter binary data such as a PNG.
  Tcl_Obj* value = Tcl_NewByteArrayObj(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
  Tcl_Obj* set =
      Tcl_ObjSetVar2(interp, name_object, nullptr, value, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  Tcl_DecrRefCount(name_object);
  return set != nullptr;
}

bool tcl_unset_var(Tcl_Interp* interp, std::string_view name) {
  const std::string tcl_name = to_tcl_text(name);
  // Without TCL_LEAVE_ERR_MSG a missing variable just gives false, and an earlier error message
  // survives this cleanup.
  return Tcl_UnsetVar2(interp, tcl_name.c_str(), nullptr, TCL_GLOBAL_ONLY) == TCL_OK;
}

bool tk_window_alive(Tcl_Interp* interp) {
  return !Tcl_InterpDeleted(interp) && Tk_MainWindow(interp) != nullptr;
}

void tcl_run_pending_events(Tcl_Interp* interp) {
  // Checked before each event, since the previous handler may have destroyed the window;
  // TCL_DONT_WAIT ends the loop once nothing is ready.
  while (tk_window_alive(interp) && Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0) {
  }
}

std::string tcl_error_text(Tcl_Interp* interp) {
  return text_of(Tcl_GetObjResult(interp));
}

bool tcl_create_command(Tcl_Interp* interp, std::string_view name, TclAction action) {
  const std::string command_name = to_tcl_text(name);
  // Tcl keeps this pointer as the command's client data, and delete_action frees it when the
  // command is deleted or replaced.
  auto* stored = new TclAction(std::move(action));
  return Tcl_CreateObjCommand(interp, command_name.c_str(), run_action, stored, delete_action) !=
         nullptr;
}

}  // namespace chazhao
