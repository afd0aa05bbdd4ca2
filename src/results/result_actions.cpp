#include "results/result_actions.h"

#include "messages/messages.h"
#include "platform/file_system.h"
#include "platform/path_shape.h"

namespace chazhao {

void clear_text(Ui& ui) {
  ui.clear_results();
}

void open_file(AppState& state, Ui& ui, std::string_view file_path) {
  const auto real = real_path_of(file_path);
  // The desktop's opener gets the path as it is, however deep it lies.
  if (real && exists_as_file_or_folder(*real)) {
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
