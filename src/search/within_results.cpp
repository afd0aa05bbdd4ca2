#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "search/text_match.h"

namespace chazhao {

Outcome program11(AppState& /*state*/, Ui& ui) {
  const std::string jieguo = ui.results_text();
  const std::string words = ui.query_text();
  const PreparedQuery query = prepare_query(words);
  ui.clear_results();

  // Every line break ends a piece: a closing line break leaves an empty last piece, and an
  // empty area is one empty piece.
  std::string links;
  std::size_t k = 0;
  std::size_t start = 0;
  std::string lowered;
  while (true) {
    const std::size_t end = jieguo.find('\n', start);
    const std::string_view piece = std::string_view(jieguo).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    if (contains_lowercased(piece, query, false, lowered)) {
      links.append(piece);
      links += '\n';
      ++k;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }

  if (k != 0) ui.append_link_lines(links);
  if (ui.window_lost()) return Outcome::window_lost;
  if (k == 0) {
    tanchaung(ui, 5);
    return Outcome::failed;
  }
  ui.show_dialog(completion_message(k), dialog_x, dialog_y);
  return Outcome::completed;
}

}  // namespace chazhao
