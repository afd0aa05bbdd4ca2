/*
 * Shows the numbered messages and builds the texts that carry drives, counts or dates; the warning
 * and the report both take their drive list from list_text.
 */
#include "messages/messages.h"

namespace chazhao {

// `ww` counts from 0; a number outside `wing`, negative ones included, makes at() throw
// std::out_of_range.
void tanchaung(Ui& ui, int ww) {
  ui.show_dialog(wing.at(static_cast<std::size_t>(ww)), dialog_x, dialog_y);
}

std::string list_text(std::span<const std::string> drives) {
  std::string text = "[";
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (i != 0) text += ", ";
    text += '\'';
    text += drives[i];
    text += '\'';
  }
  text += ']';
  return text;
}

std::string coverage_warning(std::span<const std::string> uncovered) {
  return "目录内没有" + list_text(uncovered) + "盘";
}

std::string completion_message(std::size_t count) {
  return "完成搜索,已找到" + std::to_string(count) + "个内容。";
}

std::string index_report(std::string_view date_text, std::span<const std::string> panll) {
  std::string text = "目录创建日期";
  text += date_text;
  text += '\n';
  text += "已建立目录";
  text += list_text(panll);
  return text;
}

}  // namespace chazhao
