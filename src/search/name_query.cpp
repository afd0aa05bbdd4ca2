/*
 * Cuts a name query into words, prepares each once for the plain test and, if asked, for pinyin,
 * then checks names against them, stopping at the first word that fails.
 */
#include "search/name_query.h"

namespace chazhao {

NameQuery prepare_name_query(std::string_view query, NameMatching matching) {
  NameQuery prepared{matching, {}};
  const auto add = [&](std::string_view word) {
    NameQueryWord added{prepare_query(word), {}};
    if (matching.pinyin) added.pinyin = prepare_pinyin_query(word);
    prepared.words.push_back(std::move(added));
  };
  if (!matching.words) {
    add(query);
    return prepared;
  }
  // Runs of spaces and spaces at either end add no empty words: "ab  c" gives "ab" (0 to 2),
  // nothing at 3, then "c" at 4. A query of spaces alone leaves no words.
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t space = query.find(' ', start);
    if (space == std::string_view::npos) space = query.size();
    if (space > start) add(query.substr(start, space - start));
    start = space + 1;
  }
  return prepared;
}

const PreparedQuery* in_place_word(const NameQuery& query) {
  const PreparedQuery* longest = nullptr;
  for (const NameQueryWord& word : query.words) {
    if (word.plain.form != PreparedQuery::Form::in_place) continue;
    // On equal lengths the earlier word stays. The pointer leads into `query.words`, so it lasts
    // only as long as that vector is unchanged.
    if (longest == nullptr || word.plain.text.size() > longest->text.size()) longest = &word.plain;
  }
  return longest;
}

bool name_query_passes(std::string_view name, const NameQuery& query, bool ascii,
                       std::string& lowered, PinyinScratch& scratch) {
  for (const NameQueryWord& word : query.words) {
    if (contains_lowercased(name, word.plain, ascii, lowered)) continue;
    if (!query.matching.pinyin || ascii) return false;
    if (!passes_pinyin_split(name, word.pinyin, scratch)) return false;
  }
  return true;
}

}  // namespace chazhao
