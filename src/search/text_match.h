#pragma once

#include <string>
#include <string_view>

#include "search/folded_search.h"

namespace chazhao {

// Unicode's full default lower-case mapping (special cases such as İ -> i + U+0307, and the
// Final_Sigma rule). Unpaired surrogates in their three-byte form pass through unchanged.
std::string to_lower_full(std::string_view text);

// True when `query`, exactly as typed, occurs in the lower-case form of `candidate`.
// The query is never lower-cased or trimmed: an empty query passes every candidate.
bool contains_lowercased(std::string_view candidate, std::string_view query);

// A query looked at once for a whole scan instead of once per candidate.
struct PreparedQuery {
  enum class Form {
    every,  // empty: passes every candidate
    none,   // holds an ASCII capital, which no lower-case form holds
    // ASCII, and characters that lower-casing leaves as they are and makes of no other (the
    // ideographs, kana and Hangul, see lowers_only_to_itself): found in place with ASCII
    // capitals read as small letters, without lower-casing any candidate that holds neither
    // İ nor the Kelvin sign.
    in_place,
    other,  // anything else: searched in the lower-case form
  };
  std::string_view text;
  Form form;
  FoldedQuery folded;  // for the in-place form
};
PreparedQuery prepare_query(std::string_view query);

// Whether lower-casing leaves `c` as it is and makes it of no other character: the CJK
// ideographs and their punctuation, kana and Hangul syllables. The tests hold this to the
// tables.
bool lowers_only_to_itself(char32_t c);

// Whether `candidate` holds İ (U+0130, lower-cased to i and a combining dot) or the Kelvin sign
// (U+212A, to k): the only characters outside ASCII whose lower-case form holds ASCII.
bool holds_character_lowering_to_ascii(std::string_view candidate);

// What contains_lowercased decides once the in-place search of an ASCII query found nothing.
// A candidate's lower-case form, where one is needed, is made in `lowered`: a scan keeps one
// for all its candidates, so that no call allocates once it has grown to the longest; without
// it, each call that needs one makes its own.
bool contains_lowercased_unless_in_place(std::string_view candidate, const PreparedQuery& query,
                                         bool candidate_ascii, std::string& lowered);
bool contains_lowercased_unless_in_place(std::string_view candidate, const PreparedQuery& query,
                                         bool candidate_ascii);

// contains_lowercased(candidate, query.text). `candidate_ascii` may say that every byte of the
// candidate is below 0x80 when the caller already knows it.
inline bool contains_lowercased(std::string_view candidate, const PreparedQuery& query,
                                bool candidate_ascii = false) {
  if (query.form == PreparedQuery::Form::in_place) {
    if (folded_contains(candidate, query.folded)) return true;
    if (candidate_ascii) return false;  // found in place or nowhere
  }
  return contains_lowercased_unless_in_place(candidate, query, candidate_ascii);
}
inline bool contains_lowercased(std::string_view candidate, const PreparedQuery& query,
                                bool candidate_ascii, std::string& lowered) {
  if (query.form == PreparedQuery::Form::in_place) {
    if (folded_contains(candidate, query.folded)) return true;
    if (candidate_ascii) return false;  // found in place or nowhere
  }
  return contains_lowercased_unless_in_place(candidate, query, candidate_ascii, lowered);
}

// The part from the last "." to the end, provided some character before that dot is not a
// "."; otherwise empty (no extension). a.tar.gz -> .gz, .jpg -> "", "a." -> ".".
std::string_view extension_of(std::string_view name);
// extension_of(name) in lower-case form.
std::string lower_extension(std::string_view name);
// The same into `out` (cleared first), which a scan reuses for every name.
void lower_extension_into(std::string_view name, std::string& out);

// dirpath + "/" + name, as they stand: C:/ and a give C://a.
std::string result_path(std::string_view dirpath, std::string_view name);

}  // namespace chazhao
