#include "search/pinyin_match.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/extended_utf8.h"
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
  return prepared;
}

bool passes_pinyin_split(std::string_view name, const PinyinQuery& query, PinyinScratch& scratch) {
  const std::size_t m = query.size;
  if (m == 0) return true;
  if (query.none) return false;
  const char* q = query.padded.data();
  std::string& lowered = scratch.lowered;
  lowered.clear();
  append_lower_full(name, lowered);

  // Bit p of `reached`: the query's first p bytes are the pieces of the characters just
  // before, for some run of them that ends there. Bit 0 always: a run may start anywhere.
  const std::size_t words = (m + 1 + 63) / 64;
  std::vector<std::uint64_t>& reached = scratch.reached;
  std::vector<std::uint64_t>& next = scratch.next;
  reached.assign(words, 0);
  next.assign(words, 0);
  reached[0] = 1;

  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  const auto* const end = p + name.size();
  std::size_t lowered_at = 0;
  while (p < end) {
    const ExtendedUtf8Character c = decode_extended_utf8(p, end);
    // A byte that is no character is kept as it is by lower-casing.
    const std::size_t length = c.length == 0 ? 1 : c.length;
    const std::size_t own =
        c.length == 0 ? 1 : lowered_length(p, length, c.code_point, scratch.one_character);
    if (lowered_at + own > lowered.size()) return false;
    const char* own_form = lowered.data() + lowered_at;
    const PinyinSet& set = c.length == 0 ? pinyin_sets[0] : pinyin_set_of(c.code_point);

    std::fill(next.begin(), next.end(), 0);
    next[0] = 1;
    for (std::size_t w = 0; w < words; ++w) {
      for (std::uint64_t bits = reached[w]; bits != 0; bits &= bits - 1) {
        const std::size_t at = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
        if (at == m) continue;
        if (own <= m - at && std::memcmp(q + at, own_form, own) == 0) set_bit(next, at + own);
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
    lowered_at += own;
    p += length;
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
