#include "app/main_window.h"

#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "app/cursors.h"
#include "app/tcl_call.h"
#include "app/tk_results_area.h"
#include "app/window_commands.h"
#include "app/window_paths.h"
#include "app/window_placement.h"
#include "platform/drives.h"
#include "search/categories.h"

namespace chazhao {
namespace {

// Collects the outcome of the layout calls: one refusal spoils the window.
struct Layout {
  Tcl_Interp* interp;
  bool ok = true;

  void operator()(std::initializer_list<std::string_view> words) {
    if (!tcl_call(interp, words)) ok = false;
  }
  void operator()(std::span<const std::string_view> words) {
    if (!tcl_call(interp, words)) ok = false;
  }
  void fixed(const char* script) {
    if (!tcl_eval_fixed(interp, script)) ok = false;
  }
  // Controls of a row: left to right, each at its natural size in an equal share of the
  // row's spare width, anchored as the row wants.
  void pack_in_row(std::string_view widget, std::string_view anchor) {
    (*this)({"pack", widget, "-side", "left", "-expand", "1", "-anchor", anchor});
  }
  void grid_row(std::string_view widget, std::string_view row, std::string_view sticky) {
    (*this)({"grid", widget, "-row", row, "-column", "0", "-sticky", sticky});
  }
};

// A row in a frame with a border and no caption. A frame keeps room for its border only by
// its own -borderwidth, not its style's.
void bordered_row(Layout& layout, std::string_view frame) {
  layout({"ttk::frame", frame, "-style", "Bordered.TFrame", "-borderwidth", "2"});
}

void lay_out_theme_row(Layout& layout) {
  layout({"ttk::frame", ".row0", "-padding", "10 10 10 0"});
  layout({"ttk::label", ".row0.label", "-text", "选择主题:"});
  layout({"ttk::combobox", theme_cbo_path});
  // Every name in view at once: the list would scroll at its default of ten lines.
  layout.fixed(
      ".row0.theme_cbo configure -values [ttk::style theme names]"
      " -height [llength [ttk::style theme names]]");
  layout.fixed(".row0.theme_cbo set [ttk::style theme use]");
  layout({"bind", theme_cbo_path, "<<ComboboxSelected>>", "chazhao_change_theme"});
  layout.pack_in_row(".row0.label", "n");
  layout.pack_in_row(theme_cbo_path, "n");
  layout.grid_row(".row0", "0", "nsew");
}

void lay_out_drive_row(Layout& layout, const std::vector<std::string>& drives) {
  bordered_row(layout, ".row1");
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const std::string box = ".row1.drive" + std::to_string(i);
    const std::string variable = std::string(drive_variables) + "(" + std::to_string(i) + ")";
    if (!tcl_set_var(layout.interp, variable, "0")) layout.ok = false;
    layout({"ttk::checkbutton", box, "-text", drives[i], "-variable", variable, "-onvalue", "1",
            "-offvalue", "0"});
    layout.pack_in_row(box, "n");
  }
  layout.grid_row(".row1", "1", "nsew");
}

void lay_out_category_row(Layout& layout) {
  bordered_row(layout, ".row3");
  if (!tcl_set_var(layout.interp, category_variable, "")) layout.ok = false;
  for (const SearchCategory& category : search_categories) {
    const std::string radio = ".row3.category" + std::string(category.value);
    layout({"ttk::radiobutton", radio, "-text", category.caption, "-value", category.value,
            "-variable", category_variable, "-style", "secondary.TRadiobutton"});
    layout.pack_in_row(radio, "n");
  }
  layout.grid_row(".row3", "3", "nsew");
}

void lay_out_query_row(Layout& layout) {
  bordered_row(layout, ".row4");
  layout({"text", input_window_path, "-width", "20", "-height", "1"});
  layout({input_window_path, "insert", "1.0", "输入查找内容"});
  layout({"text", geshi_window_path, "-width", "20", "-height", "1"});
  layout({geshi_window_path, "insert", "1.0", "输入查找格式"});
  layout.pack_in_row(input_window_path, "center");
  layout.pack_in_row(geshi_window_path, "center");
  layout.grid_row(".row4", "4", "nsew");
}

void lay_out_search_row(Layout& layout) {
  bordered_row(layout, ".row5");
  layout({"ttk::button", ".row5.search", "-text", "查找文件", "-style", "success.Link.TButton",
          "-command", "chazhao_program0"});
  layout({"ttk::button", ".row5.format", "-text", "按格式查找", "-style", "success.Link.TButton",
          "-command", "chazhao_program10"});
  layout({"ttk::button", ".row5.within", "-text", "结果中查找", "-style", "success.Link.TButton",
          "-command", "chazhao_program11"});
  for (const char* button : {".row5.search", ".row5.format", ".row5.within"}) {
    layout.pack_in_row(button, "center");
  }
  layout.grid_row(".row5", "5", "nsew");
}

void lay_out_results_row(Layout& layout) {
  // The frame only holds the area and its scroll bar together; it draws nothing itself.
  layout({"ttk::frame", ".row6"});
  layout({"text", output_window_path, "-yscrollcommand", ".row6.scroll set"});
  layout({"ttk::scrollbar", ".row6.scroll", "-orient", "vertical", "-command",
          ".row6.output_window yview"});
  layout({"pack", ".row6.scroll", "-side", "right", "-fill", "y"});
  layout({"pack", output_window_path, "-side", "left", "-fill", "both", "-expand", "1"});
  layout(link_look_of("link"));
  // %x and %y are the pointer's pixel position, numbers that Tk fills in.
  layout({output_window_path, "tag", "bind", "link", "<Button-1>", "chazhao_open1 %x %y"});
  layout({output_window_path, "tag", "bind", "link", "<Double-Button-1>", repeated_press});
  // The pointing hand over every link line: the shared tag and the one that each
  // content-search path line carries beside its own.
  for (const char* tag : {"link", "path_link"}) {
    layout(
        {output_window_path, "tag", "bind", tag, "<Enter>", "::chazhao::cursor::over_link %W 1"});
    layout(
        {output_window_path, "tag", "bind", tag, "<Leave>", "::chazhao::cursor::over_link %W 0"});
  }
  layout.grid_row(".row6", "6", "nsew");
}

// Puts the window at (500, 100), or as near as it fits on the screen, and shows it.
void place_and_show(Layout& layout) {
  layout.fixed("update idletasks");
  const auto width = tcl_call(layout.interp, {"winfo", "reqwidth", "."});
  const auto height = tcl_call(layout.interp, {"winfo", "reqheight", "."});
  if (!width || !height) {
    layout.ok = false;
    return;
  }
  const WindowPosition at = place_main_window(std::atoi(width->c_str()), std::atoi(height->c_str()),
                                              work_area_or_screen(layout.interp));
  layout({"wm", "geometry", ".", "+" + std::to_string(at.x) + "+" + std::to_string(at.y)});
  if (!keep_natural_size_as_minimum(layout.interp)) layout.ok = false;
  layout({"wm", "deiconify", "."});
}

}  // namespace

bool keep_natural_size_as_minimum(Tcl_Interp* interp) {
  // Smaller, the window would hide the rows at its bottom and right (the scroll bar, the
  // buttons of row 5 and 8, the bar); the size the rows ask for changes with the theme.
  return tcl_eval_fixed(interp,
                        "update idletasks\n"
                        "wm minsize . [winfo reqwidth .] [winfo reqheight .]")
      .has_value();
}

std::unique_ptr<Window> build_window(Tcl_Interp* interp) {
  AppState state;
  state.drives = probe_drives();
  auto window = std::make_unique<Window>(interp, std::move(state));
  create_window_commands(*window);
  define_cursor_procs(interp);

  Layout layout{interp};
  layout({"wm", "title", ".", "文件查找"});
  // Shown once it stands where it fits: its size is known only after the layout.
  layout({"wm", "withdraw", "."});
  lay_out_theme_row(layout);
  lay_out_drive_row(layout, window->state.drives);
  layout({"ttk::button", ".refresh", "-text", "刷新目录", "-style", "success.Link.TButton",
          "-command", "chazhao_program1"});
  layout.grid_row(".refresh", "2", "");
  lay_out_category_row(layout);
  lay_out_query_row(layout);
  lay_out_search_row(layout);
  lay_out_results_row(layout);
  layout({"ttk::progressbar", progress_path, "-mode", "determinate", "-style",
          "striped.Horizontal.TProgressbar"});
  layout.grid_row(progress_path, "7", "nsew");
  layout({"ttk::button", ".clear", "-text", "清屏", "-style", "primary.TButton", "-command",
          "chazhao_clear_text"});
  layout.grid_row(".clear", "8", "nsew");
  if (!layout.ok) return nullptr;
  place_and_show(layout);
  if (!layout.ok) return nullptr;
  return window;
}

}  // namespace chazhao
