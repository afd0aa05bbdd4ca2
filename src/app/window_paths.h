#pragma once

#include <array>
#include <string_view>

namespace chazhao {

// Tk path names of the controls the program reads or drives after start-up.
inline constexpr std::string_view theme_cbo_path = ".row0.theme_cbo";
inline constexpr std::string_view input_window_path = ".row4.input_window";
inline constexpr std::string_view geshi_window_path = ".row4.geshi_window";
inline constexpr std::string_view output_window_path = ".row6.output_window";
inline constexpr std::string_view progress_path = ".progress";

// The words that give the tag `tag` of the results area the look of a link: blue and
// underlined whatever the theme (the themes keep the text areas light enough for blue).
constexpr std::array<std::string_view, 8> link_look_of(std::string_view tag) {
  return {output_window_path, "tag", "configure", tag, "-foreground", "blue", "-underline", "1"};
}

// Tcl variables bound to the controls: the chosen category, and one array element per
// drive check box, drive_vars(0), drive_vars(1), ... in drive order.
inline constexpr std::string_view category_variable = "iv_dan";
inline constexpr std::string_view drive_variables = "drive_vars";

}  // namespace chazhao
