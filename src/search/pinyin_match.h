#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// A query made ready for the pinyin test once per search.
struct PinyinQuery {
  std::size_t size = 0;  // the query's bytes
  bool none = false;     // holds a character that lower-casing changes: passes no name
  // The query and then eight zero bytes, so that eight bytes can be read from any place of it.
  std::string padded;
  unsigned first_letter = 26;  // the query's first byte as a letter a-z (0-25); 26: none
  // The first byte in every byte of a word, and the 0x20 bits that make a capital read as
  // its small letter (see FoldedQuery).
  std::uint64_t first_word = 0;
  std::uint64_t first_fold = 0;
};
PinyinQuery prepare_pinyin_query(std::string_view query);

// What a scan keeps from name to name so that no test allocates once it has grown.
struct PinyinScratch {
  std::string lowered;
  std::string one_character;
  std::vector<std::uint64_t> reached;
  std::vector<std::uint64_t> next;
};

// Whether, over some run of the name's characters c1…ck, the query splits into pieces p1…pk,
// each either the character's own lower-case form (as the name's full lower-case form holds
// it) or, for a character with a Mandarin reading, a non-empty beginning of one of its
// readings (pinyin_readings_of). An empty query passes every name, one with a character that
// lower-casing changes none.
bool passes_pinyin_split(std::string_view name, const PinyinQuery& query, PinyinScratch& scratch);

// The readings of a character: lower-case ASCII without tones, ü both as v and as u; none for
// a character without a Mandarin reading.
std::vector<std::string> pinyin_readings_of(char32_t c);

}  // namespace chazhao
