#include "search/preamble.h"

#include <algorithm>
#include <string_view>

#include "index/companion_requests.h"
#include "index/index_file.h"
#include "index/root_tally.h"
#include "messages/messages.h"
#include "platform/path_text.h"

namespace chazhao {

namespace {

// The leading `count` characters of UTF-8 text (the whole text when it is shorter). A
// character starts at every byte that is not a continuation byte, which also holds for the
// three-byte form of a lone surrogate.
std::string_view leading_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

}  // namespace

std::filesystem::path index_file_path() {
  return path_from_text(index_file_name);
}

std::optional<Preamble> run_preamble(AppState& state, Ui& ui, int warning_x, const ReadIndex& read,
                                     bool clear) {
  if (clear) ui.clear_results();

  std::vector<std::string> p = ui.selected_drives();
  std::optional<bool> read_first;
  if (state.companion != nullptr && state.companion->index_roots_in_search_read && !p.empty()) {
    const Preamble preamble{p, ui.query_text(), state.companion->name_matching};
    if (ui.window_lost()) return std::nullopt;
    RootTally tally(state.drives);
    read_first = read(preamble, &tally);
    tally.append_to(state.panll);
    state.companion->index_roots_in_search_read = false;
  }

  std::vector<std::string> path_no;
  for (const auto& drive : p) {
    if (std::find(state.panll.begin(), state.panll.end(), drive) == state.panll.end()) {
      path_no.push_back(drive);
    }
  }
  if (!path_no.empty()) ui.show_dialog(coverage_warning(path_no), warning_x, dialog_y);
  if (p.empty()) {
    tanchaung(ui, 3);
    return std::nullopt;
  }

  Preamble preamble{std::move(p), ui.query_text(),
                    state.companion != nullptr ? state.companion->name_matching : NameMatching{}};
  if (ui.window_lost()) return std::nullopt;
  const bool read_in_pass = read_first ? *read_first : read(preamble, nullptr);
  if (!read_in_pass) {
    tanchaung(ui, 4);
    return std::nullopt;
  }
  return preamble;
}

bool in_scope(std::string_view dirpath, const std::vector<std::string>& p) {
  // Every record of a drive starts with its root, "C:/": three plain bytes are three
  // characters, ended by any byte that is no continuation byte.
  const bool plain_root =
      dirpath.size() >= 3 && static_cast<unsigned char>(dirpath[0]) < 0x80 &&
      static_cast<unsigned char>(dirpath[1]) < 0x80 &&
      static_cast<unsigned char>(dirpath[2]) < 0x80 &&
      (dirpath.size() == 3 || (static_cast<unsigned char>(dirpath[3]) & 0xC0) != 0x80);
  const std::string_view root = plain_root ? dirpath.substr(0, 3) : leading_characters(dirpath, 3);
  return std::any_of(p.begin(), p.end(),
                     [root](const std::string& drive) { return drive == root; });
}

}  // namespace chazhao
