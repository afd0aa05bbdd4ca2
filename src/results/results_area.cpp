/*
 * Clears the results area and opens the path named by a clicked line, showing message 0 when that
 * path cannot be resolved or found.
 */
#include "results/results_area.h"

#include <filesystem>
#include <system_error>

#include "messages/messages.h"
#include "platform/path_shape.h"

namespace chazhao {

void clear_text(Ui& ui) {
  ui.clear_results();
}

void open_file(AppState& state, Ui& ui, std::string_view file_path) {
  const auto real = real_path_of(file_path);
  std::error_code error;
  // The error_code form does not throw; a failed lookup counts as not found.
  if (real && std::filesystem::exists(*real, error) && !error) {
    if (state.open_path) state.open_path(*real);
    return;
  }
  tanchaung(ui, 0);
}

void open_file_link(AppState& state, Ui& ui, std::string_view file_path) {
  open_file(state, ui, file_path);
}

void open1(AppState& state, Ui& ui, std::string_view line_text) {
  open_file(state, ui, line_text);
}

}  // namespace chazhao
