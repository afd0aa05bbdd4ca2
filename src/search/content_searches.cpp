#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "platform/docx_reader.h"
#include "platform/path_shape.h"
#include "platform/xlsx_reader.h"
#include "search/commands.h"
#include "search/content_results.h"
#include "search/preamble.h"
#include "search/text_match.h"

namespace chazhao {
namespace {

// The candidates of a content search: names with the extension whose name holds no "$" (the
// office programs' lock files are named ~$...), in index order.
std::vector<std::string> candidates_of(const Preamble& preamble, std::string_view extension) {
  std::vector<std::string> list;
  for (const RecordView& record : preamble.loaded_directories.records()) {
    if (!in_scope(record, preamble.p)) continue;
    for (const std::string_view name : record.filenames) {
      if (name.find('$') != std::string_view::npos) continue;
      if (lower_extension(name) != extension) continue;
      list.push_back(result_path(record.dirpath, name));
    }
  }
  return list;
}

// Reads one candidate through `read_file`, which adds the file's matches to `links`.
// False when the window was closed meanwhile.
template <typename ReadFile>
bool scan_candidates(Ui& ui, const std::vector<std::string>& list, ReadFile read_file) {
  ui.set_progress_maximum(static_cast<double>(list.size()));
  int jin = 0;
  for (const std::string& candidate : list) {
    ui.set_progress_value(++jin);
    const auto real = real_path_of(candidate);
    if (!real || !read_file(candidate, *real)) {
      ui.append_text(candidate + "无法打开文件" + "\n");
    }
    if (!ui.process_events()) return false;
  }
  return true;
}

}  // namespace

Outcome program6(AppState& state, Ui& ui) {
  std::optional<Preamble> preamble = run_preamble(state, ui, dialog_x);
  if (!preamble) return Outcome::failed;
  const std::string& words = preamble->words;
  const std::vector<std::string> docx_list = candidates_of(*preamble, ".docx");

  ContentResults links;
  const bool open = scan_candidates(
      ui, docx_list, [&](const std::string& candidate, const std::filesystem::path& file) {
        return read_docx_file(file, [&](std::string_view paragraph) {
          if (!contains_lowercased(paragraph, words)) return;
          add_content_result(links, candidate, {}, {}, paragraph);
        });
      });
  if (!open) return Outcome::completed;
  const std::size_t k = links.results.size();

  if (k == 0) tanchaung(ui, 5);
  for (std::size_t i = 0; i < k; ++i) {
    const ContentResultView record = content_result(links, i);
    ui.append_path_link(record.file);
    ui.append_text(record.text);
    ui.append_text("\n");
  }
  // The bar keeps the number of the last document: it stays full.
  if (k == 0) return Outcome::failed;
  ui.show_dialog(completion_message(k), dialog_x, dialog_y);
  return Outcome::completed;
}

Outcome program7(AppState& state, Ui& ui) {
  std::optional<Preamble> preamble = run_preamble(state, ui, dialog_x);
  if (!preamble) return Outcome::failed;
  const std::string& words = preamble->words;
  const std::vector<std::string> xlsx_list = candidates_of(*preamble, ".xlsx");

  ContentResults links;
  const bool open = scan_candidates(
      ui, xlsx_list, [&](const std::string& candidate, const std::filesystem::path& file) {
        return read_xlsx_file(file, [&](const XlsxCell& cell) {
          if (!contains_lowercased(cell.text, words)) return;
          add_content_result(links, candidate, cell.sheet, cell.address, cell.text);
        });
      });
  if (!open) return Outcome::completed;
  const std::size_t k = links.results.size();

  if (k == 0) tanchaung(ui, 5);
  std::string line;
  for (std::size_t i = 0; i < k; ++i) {
    const ContentResultView record = content_result(links, i);
    ui.append_path_link(record.file);
    line.assign(record.sheet).append(record.address).append("\n");
    ui.append_text(line);
    line.assign(record.text).append("\n");
    ui.append_text(line);
  }
  ui.stop_progress();
  if (k == 0) return Outcome::failed;
  ui.show_dialog(completion_message(k), dialog_x, dialog_y);
  return Outcome::completed;
}

}  // namespace chazhao
