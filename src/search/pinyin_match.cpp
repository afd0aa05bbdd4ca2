#include "search/pinyin_match.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/extended_utf8.h"
#include "search/folded_search.h"
#include "search/lowercase.h"
#include "search/pinyin_table.h"
#include "search/text_match.h"

namespace chazhao {

namespace {

static_assert(std::endian::native == std::endian::little,
              "a reading's first letter is its word's lowest byte, as eight bytes load here");

// The length of a reading held in a word: its bytes up to the first zero one.
unsigned reading_length(std::uint64_t reading) {
  return (71u - static_cast<unsigned>(std::countl_zero(reading))) / 8u;
}

// The bytes `text` (eight readable bytes) shares with the start of `reading`.
unsigned shared_beginning(const char* text, std::uint64_t reading) {
  std::uint64_t word;
  std::memcpy(&word, text, sizeof word);
  const std::uint64_t differ = word ^ reading;
  const unsigned same = differ == 0 ? 8u : static_cast<unsigned>(std::countr_zero(differ)) / 8u;
  return std::min(same, reading_length(reading));
}

void set_bit(std::vector<std::uint64_t>& bits, std::size_t at) {
  bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

// Sets the bits from `first` to `last`, both included.
void set_bits(std::vector<std::uint64_t>& bits, std::size_t first, std::size_t last) {
  for (std::size_t at = first; at <= last;) {
    const std::size_t word = at / 64;
    const std::size_t low = at % 64;
    const std::size_t high = std::min<std::size_t>(63, low + (last - at));
    const std::uint64_t span =
        high - low == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (high - low + 1)) - 1);
    bits[word] |= span << low;
    at += high - low + 1;
  }
}

// The bytes of the lower-case form of the character at `p` (of `length` bytes). A character
// lower-cases to the same number of bytes wherever it stands: the word-final sigma is as long
// as the other (the tests hold this to the tables).
std::size_t lowered_length(const unsigned char* p, std::size_t length, char32_t c,
                           std::string& scratch) {
  if (length == 1 || lowers_only_to_itself(c)) return length;
  scratch.clear();
  append_lower_full(std::string_view(reinterpret_cast<const char*>(p), length), scratch);
  return scratch.size();
}

}  // namespace

PinyinQuery prepare_pinyin_query(std::string_view query) {
  PinyinQuery prepared;
  prepared.size = query.size();
  prepared.none = to_lower_full(query) != query;
  prepared.padded.assign(query);
  prepared.padded.append(pinyin_reading_max, '\0');
  if (!query.empty() && query[0] >= 'a' && query[0] <= 'z') {
    prepared.first_letter = static_cast<unsigned>(query[0] - 'a');
  }
  const FoldedQuery folded = fold_query(query.substr(0, 1));
  prepared.first_word = folded.first_word;
  prepared.first_fold = folded.first_fold;
  return prepared;
}

bool passes_pinyin_split(std::string_view name, const PinyinQuery& query, PinyinScratch& scratch) {
  const std::size_t m = query.size;
  if (m == 0) return true;
  if (query.none) return false;
  const char* q = query.padded.data();
  const char first = q[0];
  // The name's lower-case form, made only once a character needs it: ASCII and the
  // characters that lower-case to themselves are their own forms.
  std::string& lowered = scratch.lowered;
  bool lowered_made = false;
  // How far the lower-case form has moved against the name: only characters that are
  // neither ASCII nor their own lower-case form move it.
  std::ptrdiff_t lowered_shift = 0;

  // Bit p of `reached`: the query's first p bytes are the pieces of the characters just
  // before, for some run of them that ends there. Bit 0 always: a run may start anywhere.
  // While it holds bit 0 alone (`only_start`), the words are not kept.
  const std::size_t words = (m + 1 + 63) / 64;
  std::vector<std::uint64_t>& reached = scratch.reached;
  std::vector<std::uint64_t>& next = scratch.next;
  if (reached.size() < words) {
    reached.resize(words);
    next.resize(words);
  }
  bool only_start = true;

  const auto* const begin = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = begin + name.size();
  for (const unsigned char* p = begin; p < end;) {
    ExtendedUtf8Character c;
    if (only_start) {
      // Skips the characters that cannot begin the query (their own form does not begin with
      // its first byte, none of their readings with its first letter): from the start alone
      // they lead back to the start alone. Others are left to the step below.
      for (; p < end; p += c.length) {
        // ASCII eight bytes at a time, up to the first that is not ASCII or reads as the
        // query's first byte.
        while (end - p >= 8) {
          std::uint64_t chunk;
          std::memcpy(&chunk, p, sizeof chunk);
          const std::uint64_t stops = zero_bytes((chunk | query.first_fold) ^ query.first_word) |
                                      (chunk & 0x8080808080808080ULL);
          if (stops != 0) {
            p += static_cast<unsigned>(std::countr_zero(stops)) / 8;
            break;
          }
          p += 8;
        }
        if (p == end) break;
        if (*p < 0x80) {
          c = {*p, 1};
          if (ascii_lower(static_cast<char>(*p)) == first) break;
          continue;
        }
        // Ideographs are three bytes from E1 on, or four.
        if (*p >= 0xE1 && *p <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
          c = {char32_t{*p & 0x0Fu} << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3Fu), 3};
        } else {
          c = decode_extended_utf8(p, end);
        }
        const bool common_ideograph = c.code_point >= 0x4E00 && c.code_point <= 0x9FFF;
        if (c.length == 0 || !(common_ideograph || lowers_only_to_itself(c.code_point)) ||
            static_cast<char>(*p) == first ||
            pinyin_reading_begins_with(c.code_point, query.first_letter)) {
          break;
        }
      }
      if (p == end) break;
      reached[0] = 1;
      std::fill(reached.begin() + 1, reached.begin() + static_cast<std::ptrdiff_t>(words), 0);
    } else {
      c = decode_extended_utf8(p, end);
    }
    // A byte that is no character is kept as it is by lower-casing.
    const std::size_t length = c.length == 0 ? 1 : c.length;
    char ascii_form = 0;
    const char* own_form = nullptr;
    std::size_t own = length;
    if (c.length == 1) {
      ascii_form = ascii_lower(static_cast<char>(*p));
      own_form = &ascii_form;
    } else if (c.length != 0 && lowers_only_to_itself(c.code_point)) {
      own_form = reinterpret_cast<const char*>(p);
    } else {
      if (!lowered_made) {
        lowered.clear();
        append_lower_full(name, lowered);
        lowered_made = true;
      }
      if (c.length != 0) own = lowered_length(p, length, c.code_point, scratch.one_character);
      const auto at = static_cast<std::size_t>((p - begin) + lowered_shift);
      if (at + own > lowered.size()) return false;
      own_form = lowered.data() + at;
      lowered_shift += static_cast<std::ptrdiff_t>(own) - static_cast<std::ptrdiff_t>(length);
    }
    p += length;
    const PinyinSet& set = c.length > 1 ? pinyin_set_of(c.code_point) : pinyin_sets[0];

    next[0] = 1;
    std::fill(next.begin() + 1, next.begin() + static_cast<std::ptrdiff_t>(words), 0);
    for (std::size_t w = 0; w < words; ++w) {
      for (std::uint64_t bits = reached[w]; bits != 0; bits &= bits - 1) {
        const std::size_t at = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (own <= m - at && std::equal(own_form, own_form + own, q + at)) set_bit(next, at + own);
        const unsigned letter = static_cast<unsigned char>(q[at]) - unsigned{'a'};
        if (letter >= 26 || (set.initials >> letter & 1) == 0) continue;
        unsigned longest = 0;
        for (std::uint32_t r = 0; r < set.count; ++r) {
          longest = std::max(longest, shared_beginning(q + at, pinyin_set_readings[set.first + r]));
        }
        longest = static_cast<unsigned>(std::min<std::size_t>(longest, m - at));
        if (longest > 0) set_bits(next, at + 1, at + longest);
      }
    }
    if ((next[m / 64] >> (m % 64) & 1) != 0) return true;
    reached.swap(next);
    only_start = reached[0] == 1;
    for (std::size_t w = 1; w < words && only_start; ++w) only_start = reached[w] == 0;
  }
  return false;
}

std::vector<std::string> pinyin_readings_of(char32_t c) {
  std::vector<std::string> readings;
  const PinyinSet& set = pinyin_set_of(c);
  for (std::uint32_t r = 0; r < set.count; ++r) {
    std::uint64_t word = pinyin_set_readings[set.first + r];
    std::string reading;
    for (; word != 0; word >>= 8) reading += static_cast<char>(word & 0xFF);
    readings.push_back(std::move(reading));
  }
  return readings;
}

}  // namespace chazhao
