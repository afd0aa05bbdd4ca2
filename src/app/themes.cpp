#include "app/themes.h"

#include <algorithm>
#include <array>

#include "app/embedded_scripts.h"
#include "app/tcl_call.h"

namespace chazhao {
namespace {

// The colours a theme is made of. Everything else (hover and pressed shades, the stripes of
// the progress bar) is mixed from these.
struct Palette {
  std::string_view name;
  const char* background;
  const char* foreground;
  const char* field;  // inside of text boxes, combobox and check boxes
  const char* field_text;
  const char* primary;
  const char* secondary;
  const char* success;
  const char* border;
  const char* selection;
  const char* selection_text;
  const char* trough;
  // The classic text areas (query boxes, results): the link colour is fixed to blue, so
  // they stay light enough for blue and the text to read at 4.5:1 or better.
  const char* text_area;
  const char* text_area_text;
};

// The default comes first. The rest give a choice of dark and light looks.
constexpr std::array<Palette, 7> theme_palettes{{
    {default_theme_name, "#1e0c3a", "#e6dcff", "#2d1457", "#f3ecff", "#8a4dff", "#ff4fd8",
     "#3dffa8", "#5d3a96", "#ff4fd8", "#1e0c3a", "#2d1457", "#f1ebff", "#24123f"},
    {"nightfall", "#1f2329", "#d8dee6", "#2b3139", "#eef2f6", "#3d8fd6", "#6c7784", "#35c07a",
     "#3e4651", "#3d8fd6", "#ffffff", "#2b3139", "#e9edf2", "#1f2329"},
    {"ember", "#2b1b16", "#f2e3d5", "#3a2620", "#fff3e8", "#e0662f", "#b08550", "#f2b84b",
     "#5a3a2e", "#e0662f", "#ffffff", "#3a2620", "#fbf1e8", "#2b1b16"},
    {"circuit", "#0a0f14", "#b8fff4", "#111c24", "#d6fffa", "#00b8e6", "#ff2e88", "#39ff14",
     "#1f3b4a", "#00b8e6", "#0a0f14", "#111c24", "#e6fbf8", "#0a0f14"},
    {"glacier", "#edf4f9", "#1e3646", "#ffffff", "#1e3646", "#2b78b5", "#7890a3", "#178a5e",
     "#b7cad8", "#2b78b5", "#ffffff", "#d7e4ee", "#ffffff", "#1e3646"},
    {"orchard", "#f3f7ee", "#263620", "#ffffff", "#263620", "#4a8a2d", "#94703f", "#2a7f3b",
     "#c3d3b4", "#4a8a2d", "#ffffff", "#dfe9d4", "#ffffff", "#263620"},
    {"parchment", "#f6efdf", "#3a2e1d", "#fffaf0", "#3a2e1d", "#8b5a2b", "#5f7386", "#3b7d4e",
     "#d6c6a4", "#8b5a2b", "#fffaf0", "#e8dcc0", "#fffaf0", "#3a2e1d"},
}};

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void define_themes(Tcl_Interp* interp) {
  if (!tcl_eval_fixed(interp, theme_procs_script())) {
    return;
  }
  for (const Palette& p : theme_palettes) {
    tcl_call(interp, {"::chazhao::themes::create", p.name, p.background, p.foreground, p.field,
                      p.field_text, p.primary, p.secondary, p.success, p.border, p.selection,
                      p.selection_text, p.trough, p.text_area, p.text_area_text});
  }
  for (const std::string& name : theme_names(interp)) {
    const bool ours = std::any_of(theme_palettes.begin(), theme_palettes.end(),
                                  [&name](const Palette& p) { return name == p.name; });
    if (!ours) tcl_call(interp, {"::chazhao::themes::dress_toolkit_theme", name});
  }
}

bool apply_theme(Tcl_Interp* interp, std::string_view name) {
  if (!contains(theme_names(interp), name)) {
    return false;
  }
  if (!tcl_call(interp, {"ttk::style", "theme", "use", name})) {
    return false;
  }
  // The toolkit redraws its own widgets when idle; the classic ones follow here, and the
  // idle pass then repaints everything in one go.
  tcl_eval_fixed(interp, "::chazhao::themes::recolour_window; update idletasks");
  return true;
}

std::string apply_start_up_theme(Tcl_Interp* interp, std::string_view name) {
  // The file may name a theme of another version of the program, or hold anything at all.
  if (!apply_theme(interp, name)) {
    apply_theme(interp, default_theme_name);
  }
  return active_theme(interp);
}

std::vector<std::string> theme_names(Tcl_Interp* interp) {
  // Theme names are made by the toolkit and by this program, never with a line break.
  const auto joined = tcl_eval_fixed(interp, "join [ttk::style theme names] \\n");
  std::vector<std::string> names;
  if (!joined || joined->empty()) {
    return names;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = joined->find('\n', start);
    names.push_back(joined->substr(start, end - start));
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return names;
}

std::string active_theme(Tcl_Interp* interp) {
  return tcl_eval_fixed(interp, "ttk::style theme use").value_or("");
}

}  // namespace chazhao
