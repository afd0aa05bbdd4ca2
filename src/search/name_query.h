#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "index/companion_requests.h"
#include "search/pinyin_match.h"
#include "search/text_match.h"

namespace chazhao {

// A query of a name search as the companion's matching options read it: the query whole, or
// cut at spaces into words (--words), each found by the plain test or also by pinyin
// (--pinyin).
struct NameQueryWord {
  PreparedQuery plain;
  PinyinQuery pinyin;  // with --pinyin
};
struct NameQuery {
  NameMatching matching;
  std::vector<NameQueryWord> words;  // every one must pass; none: every name passes
};
// `query` must outlive the result, which looks at its text.
NameQuery prepare_name_query(std::string_view query, NameMatching matching);

// The text a name that passes holds in place (ASCII capitals read as small letters), unless
// it holds a character outside ASCII: the longest word of the in-place form; null when no
// word is of that form.
const PreparedQuery* in_place_word(const NameQuery& query);

// Whether a name passes every word: the plain test, or with --pinyin that or the pinyin
// split (passes_pinyin_split). `ascii` says that every byte of the name is below 0x80 when the
// caller knows it: such a name has no character with a reading, so only the plain test can
// pass it.
bool name_query_passes(std::string_view name, const NameQuery& query, bool ascii,
                       std::string& lowered, PinyinScratch& scratch);

}  // namespace chazhao
