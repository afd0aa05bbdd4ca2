// Times a search in the real window: from pressing "查找文件" to the completion dialog.
//   bench_window_search [QUERY [CATEGORY]]   (run in a working directory holding an index of C:)
// Every dialog is answered as soon as it is mapped; the time of the last one is the answer.
// Also prints the start-up: from entering main to the first dialog of the index report.
#include <tcl.h>
#include <tk.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/tcl_call.h"
#include "app/window_paths.h"
#include "app/window_start.h"
#include "index/startup_report.h"

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point last_dialog;
Clock::time_point first_dialog;
bool any_dialog = false;
std::string last_dialog_path;

}  // namespace

int main(int argc, char** argv) {
  const auto entered = Clock::now();
  const std::string query = argc > 1 ? argv[1] : "";
  const std::string category = argc > 2 ? argv[2] : "2";
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  auto window = chazhao::start_window(interp, "vapor");
  if (!window) return std::fprintf(stderr, "%s\n", chazhao::tcl_error_text(interp).c_str()), 1;
  window->state.open_path = [](const std::filesystem::path&) {};

  chazhao::tcl_create_command(interp, "bench_dialog_mapped",
                              [&](const std::vector<std::string>& args) {
                                last_dialog = Clock::now();
                                if (!any_dialog) first_dialog = last_dialog;
                                any_dialog = true;
                                last_dialog_path = args.at(0);
                                chazhao::tcl_call(interp, {"after", "0", "destroy", args.at(0)});
                                return std::string();
                              });
  chazhao::tcl_eval_fixed(interp,
                          "bind Toplevel <Map> {if {\"%W\" ne \".\"} {bench_dialog_mapped %W}}");
  {
    chazhao::CommandScope scope(window->ui);
    chazhao::startup_report(window->state, window->ui);
  }
  chazhao::tcl_eval_fixed(interp, "update");
  if (any_dialog) {
    std::printf("%.3f s from start-up to the first report dialog\n",
                std::chrono::duration<double>(first_dialog - entered).count());
  }

  chazhao::tcl_set_var(interp, std::string(chazhao::drive_variables) + "(0)", "1");
  chazhao::tcl_set_var(interp, chazhao::category_variable, category);
  chazhao::tcl_call(interp, {chazhao::input_window_path, "delete", "1.0", "end"});
  chazhao::tcl_call(interp, {chazhao::input_window_path, "insert", "end", query});

  const auto start = Clock::now();
  chazhao::tcl_call(interp, {".row5.search", "invoke"});
  const auto lines =
      chazhao::tcl_call(interp, {chazhao::output_window_path, "count", "-lines", "1.0", "end"});
  const double seconds = std::chrono::duration<double>(last_dialog - start).count();
  std::printf("%.3f s from the press to the completion dialog; %s lines in the results area\n",
              seconds, lines ? lines->c_str() : "?");
  return 0;
}
