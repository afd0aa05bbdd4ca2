#include "search/text_match.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/extended_utf8.h"
#include "search/lowercase.h"

namespace chazhao {

std::string to_lower_full(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  append_lower_full(text, lowered);
  return lowered;
}

namespace {

// Whether the character at `i` is one of the only two outside ASCII whose lower-case form
// holds ASCII: İ (U+0130, to i and a combining dot) and the Kelvin sign (U+212A, to k). The
// tests hold this claim to the tables.
bool lowers_to_ascii_at(const unsigned char* bytes, std::size_t i, std::size_t size) {
  if (bytes[i] == 0xC4) return i + 1 < size && bytes[i + 1] == 0xB0;
  return bytes[i] == 0xE2 && i + 2 < size && bytes[i + 1] == 0x84 && bytes[i + 2] == 0xAA;
}

}  // namespace

bool holds_character_lowering_to_ascii(std::string_view candidate) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(candidate.data());
  const std::size_t size = candidate.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Paragraphs and cells run to hundreds of bytes: their lead bytes are sifted sixteen at a
  // time.
  const __m128i capital_i_lead = _mm_set1_epi8(static_cast<char>(0xC4));
  const __m128i kelvin_lead = _mm_set1_epi8(static_cast<char>(0xE2));
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    auto leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, capital_i_lead), _mm_cmpeq_epi8(chunk, kelvin_lead))));
    for (; leads != 0; leads &= leads - 1) {
      if (lowers_to_ascii_at(bytes, i + static_cast<std::size_t>(std::countr_zero(leads)), size)) {
        return true;
      }
    }
  }
#endif
  for (; i < size; ++i) {
    if (lowers_to_ascii_at(bytes, i, size)) return true;
  }
  return false;
}

namespace {

bool contains_in_lower_form(std::string_view candidate, std::string_view query,
                            std::string& lowered) {
  lowered.clear();
  append_lower_full(candidate, lowered);
  if (query.size() > lowered.size()) return false;
  return std::string_view(lowered).find(query) != std::string_view::npos;
}

}  // namespace

bool lowers_only_to_itself(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK ideographs, extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
         (c >= 0xAC00 && c <= 0xD7A3) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0x20000 && c <= 0x3134F);  // CJK ideographs, extensions B to G
}

PreparedQuery prepare_query(std::string_view query) {
  if (query.empty()) return {query, PreparedQuery::Form::every, {}};
  // No character lower-cases to an ASCII capital (checked against the tables by the tests).
  for (const char byte : query) {
    if (static_cast<unsigned>(byte - 'A') < 26u) return {query, PreparedQuery::Form::none, {}};
  }
  for (std::size_t i = 0; i < query.size();) {
    if (static_cast<unsigned char>(query[i]) < 0x80) {
      ++i;
      continue;
    }
    const ExtendedUtf8Character c = decode_extended_utf8(query, i);
    if (c.length == 0 || !lowers_only_to_itself(c.code_point)) {
      return {query, PreparedQuery::Form::other, {}};
    }
    i += c.length;
  }
  return {query, PreparedQuery::Form::in_place, fold_query(query)};
}

bool contains_lowercased_unless_in_place(std::string_view candidate, const PreparedQuery& query,
                                         bool candidate_ascii) {
  std::string lowered;
  return contains_lowercased_unless_in_place(candidate, query, candidate_ascii, lowered);
}

bool contains_lowercased_unless_in_place(std::string_view candidate, const PreparedQuery& query,
                                         bool candidate_ascii, std::string& lowered) {
  switch (query.form) {
    case PreparedQuery::Form::every:
      return true;
    case PreparedQuery::Form::none:
      return false;
    case PreparedQuery::Form::in_place:
      // ASCII lower-cases to ASCII one for one whatever stands around it, every other
      // character but two lower-cases to bytes from 0x80 up, and the query's other characters
      // come of themselves alone: so the query is found in the lower-case form exactly where
      // it is found in place, unless one of those two occurs.
      if (candidate_ascii || !holds_character_lowering_to_ascii(candidate)) return false;
      return contains_in_lower_form(candidate, query.text, lowered);
    case PreparedQuery::Form::other:
      // Lower-casing keeps ASCII in ASCII, so a query with other characters needs them.
      if (candidate_ascii || is_ascii(candidate)) return false;
      return contains_in_lower_form(candidate, query.text, lowered);
  }
  return false;
}

bool contains_lowercased(std::string_view candidate, std::string_view query) {
  return contains_lowercased(candidate, prepare_query(query));
}

std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return {};
  return name.substr(dot);
}

std::string lower_extension(std::string_view name) {
  return to_lower_full(extension_of(name));
}

void lower_extension_into(std::string_view name, std::string& out) {
  out.clear();
  const std::string_view extension = extension_of(name);
  if (is_ascii(extension)) {
    for (const char c : extension) out += ascii_lower(c);
  } else {
    append_lower_full(extension, out);
  }
}

std::string result_path(std::string_view dirpath, std::string_view name) {
  std::string path;
  path.reserve(dirpath.size() + 1 + name.size());
  path.append(dirpath);
  path += '/';
  path.append(name);
  return path;
}

}  // namespace chazhao
