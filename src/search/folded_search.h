#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "search/lowercase.h"

// The in-place search behind contains_lowercased for ASCII queries, inline because the name
// searches run it on every name of an index.
namespace chazhao {

// An ASCII query without capitals, with what the search compares against worked out once.
struct FoldedQuery {
  std::string_view text;
  // The query's first two bytes in every byte of a word, and the 0x20 bits that make a
  // capital read as its small letter where that byte is a letter. A letter and its capital
  // differ only in the 0x20 bit, and setting that bit in a byte from 0x80 up never gives
  // ASCII: so with the bit set, a byte equals a query letter exactly when it reads as it.
  std::uint64_t first_word = 0;
  std::uint64_t first_fold = 0;
  std::uint64_t second_word = 0;
  std::uint64_t second_fold = 0;
};

inline FoldedQuery fold_query(std::string_view text) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const auto fold_of = [](char c) {
    return static_cast<unsigned>(c - 'a') < 26u ? 0x2020202020202020ULL : 0;
  };
  FoldedQuery query{text};
  if (text.empty()) return query;
  query.first_word = ones * static_cast<unsigned char>(text[0]);
  query.first_fold = fold_of(text[0]);
  if (text.size() >= 2) {
    query.second_word = ones * static_cast<unsigned char>(text[1]);
    query.second_fold = fold_of(text[1]);
  }
  return query;
}

// Whether the query occurs at `at` in `data` with capitals read as small letters.
inline bool folded_match_at(const char* data, std::size_t at, std::string_view query) {
  for (std::size_t k = 0; k < query.size(); ++k) {
    if (ascii_lower(data[at + k]) != query[k]) return false;
  }
  return true;
}

// High bit of every zero byte of `word` (and perhaps of bytes above one: callers check).
inline std::uint64_t zero_bytes(std::uint64_t word) {
  return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

// Whether `query` occurs in `candidate` with the candidate's ASCII capitals read as small
// letters; bytes from 0x80 up never equal a query byte. The places holding the query's first
// two bytes are found eight at a time.
inline bool folded_contains(std::string_view candidate, const FoldedQuery& query) {
  const std::size_t m = query.text.size();
  if (m == 0 || m > candidate.size()) return m == 0;
  const char* data = candidate.data();
  const std::size_t starts = candidate.size() - m + 1;
  // Whether the query starts at one of the eight places from `i` on, of which the first
  // `skip` are known not to hold it. With two query bytes or more the word one byte further
  // on is read too, which stays inside the candidate.
  const auto found_in_word = [&](std::size_t i, unsigned skip) {
    std::uint64_t chunk;
    std::memcpy(&chunk, data + i, sizeof chunk);
    std::uint64_t hits = zero_bytes((chunk | query.first_fold) ^ query.first_word);
    if (m >= 2 && hits != 0) {
      std::memcpy(&chunk, data + i + 1, sizeof chunk);
      hits &= zero_bytes((chunk | query.second_fold) ^ query.second_word);
    }
    hits &= ~std::uint64_t{0} << (8 * skip);
    while (hits != 0) {
      const std::size_t at = i + static_cast<unsigned>(__builtin_ctzll(hits)) / 8;
      if (folded_match_at(data, at, query.text)) return true;
      hits &= hits - 1;
    }
    return false;
  };
  if (starts >= 8) {
    std::size_t i = 0;
    for (; i + 8 <= starts; i += 8) {
      if (found_in_word(i, 0)) return true;
    }
    // The last places, in one word that overlaps the one before.
    return i < starts && found_in_word(starts - 8, static_cast<unsigned>(i - (starts - 8)));
  }
  for (std::size_t i = 0; i < starts; ++i) {
    if (folded_match_at(data, i, query.text)) return true;
  }
  return false;
}

// Every place in `span` where `query` occurs (capitals read as small letters), in rising
// order, appended to `places`: one pass over a whole run of names instead of one per name.
// Sixteen places at a time are sifted for the query's first two bytes (SSE2 is part of every
// x86-64 processor; elsewhere eight at a time in a word), and only those are compared whole.
template <typename Places>
void folded_places(std::string_view span, const FoldedQuery& query, Places& places) {
  const std::size_t m = query.text.size();
  const char* data = span.data();
  if (m < 2 || m > span.size()) {
    for (std::size_t i = 0; i + m <= span.size(); ++i) {
      if (folded_match_at(data, i, query.text)) places.push_back(i);
    }
    return;
  }
  // Places 0 .. starts-1 may hold the query; the second byte of the last one is inside.
  const std::size_t starts = span.size() - m + 1;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(static_cast<char>(query.first_word & 0xFF));
  const __m128i first_fold = _mm_set1_epi8(static_cast<char>(query.first_fold & 0xFF));
  const __m128i second = _mm_set1_epi8(static_cast<char>(query.second_word & 0xFF));
  const __m128i second_fold = _mm_set1_epi8(static_cast<char>(query.second_fold & 0xFF));
  for (; i + 16 <= starts; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, first_fold), first),
                                       _mm_cmpeq_epi8(_mm_or_si128(next, second_fold), second));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(both));
    while (hits != 0) {
      const std::size_t place = i + static_cast<unsigned>(__builtin_ctz(hits));
      if (folded_match_at(data, place, query.text)) places.push_back(place);
      hits &= hits - 1;
    }
  }
#endif
  for (; i + 8 <= starts; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, data + i, sizeof chunk);
    std::uint64_t hits = zero_bytes((chunk | query.first_fold) ^ query.first_word);
    if (hits == 0) continue;
    std::memcpy(&chunk, data + i + 1, sizeof chunk);
    hits &= zero_bytes((chunk | query.second_fold) ^ query.second_word);
    while (hits != 0) {
      const std::size_t place = i + static_cast<unsigned>(__builtin_ctzll(hits)) / 8;
      if (folded_match_at(data, place, query.text)) places.push_back(place);
      hits &= hits - 1;
    }
  }
  for (; i < starts; ++i) {
    if (folded_match_at(data, i, query.text)) places.push_back(i);
  }
}

}  // namespace chazhao
