#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "search/search_commands.h"
#include "search/search_options.h"
#include "search/text_match.h"

namespace chazhao {

Outcome program11(AppState& state, Ui& ui) {
  const std::string jieguo = ui.results_text();
  const std::string words = ui.query_text();
  const SearchOptions& options = search_options_of(state);
  std::optional<PatternMatcher> matcher;
  if (options.pattern && !literal_text(*options.pattern)) matcher.emplace(*options.pattern);
  // A pattern of plain text is searched for as the query is; any other is matched instead.
  const PreparedQuery query =
      prepare_query(!options.pattern ? std::string_view(words)
                    : matcher        ? std::string_view()
                                     : std::string_view(*literal_text(*options.pattern)));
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
    if (contains_lowercased(piece, query, false, lowered) &&
        (!matcher || matcher->matches_lower_case_of(piece))) {
      if (!options.count_only) {
        links.append(piece);
        links += '\n';
      }
      ++k;
    }
    if (end == std::string::npos || (options.limit != 0 && k == options.limit)) break;
    start = end + 1;
  }

  if (!links.empty()) ui.append_link_lines(links);
  if (ui.window_lost()) return Outcome::window_lost;
  if (k == 0) tanchaung(ui, 5);
  return finish_search(state, ui, k);
}

}  // namespace chazhao
