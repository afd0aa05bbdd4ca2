#include "search/lowercase.h"

#include <cstdint>
#include <cstring>

#include "platform/extended_utf8.h"
#include "search/lowercase_table.h"

namespace chazhao {
namespace {

// Whether, after skipping case-ignorable characters, the next character is cased. A character
// that is both cased and case-ignorable counts as case-ignorable here, as in the common
// implementations of the word-final sigma rule.
bool cased_follows(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    const auto [c, length] = decode_extended_utf8(p, end);
    if (length == 0) return false;
    const std::uint8_t flags = lowercase_entry(c).flags;
    if ((flags & lowercase_case_ignorable) == 0) return (flags & lowercase_cased) != 0;
    p += length;
  }
  return false;
}

}  // namespace

bool is_ascii(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; left > 0; ++p, --left) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  }
  return true;
}

void append_lower_full(std::string_view text, std::string& out) {
  if (is_ascii(text)) {
    const std::size_t start = out.size();
    out.resize(start + text.size());
    char* target = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) target[i] = ascii_lower(text[i]);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  // Characters that lower-casing leaves alone are copied in runs.
  const auto* unchanged_from = p;
  const auto flush_unchanged = [&] {
    out.append(reinterpret_cast<const char*>(unchanged_from),
               static_cast<std::size_t>(p - unchanged_from));
  };
  // Whether a cased character, then only case-ignorable ones, came just before.
  bool after_cased = false;
  while (p < end) {
    const auto [c, length] = decode_extended_utf8(p, end);
    if (length == 0) {  // not a character: kept as it is
      after_cased = false;
      ++p;
      continue;
    }
    const LowercaseEntry& entry = lowercase_entry(c);
    const bool word_final =
        (entry.flags & lowercase_final_form) != 0 && after_cased && !cased_follows(p + length, end);
    if (word_final || entry.full_length != 0 || entry.delta != 0) {
      flush_unchanged();
      if (word_final) {
        out.append(lowercase_mapped_text + entry.final_offset, entry.final_length);
      } else if (entry.full_length != 0) {
        out.append(lowercase_mapped_text + entry.full_offset, entry.full_length);
      } else {
        append_extended_utf8(out,
                             static_cast<char32_t>(static_cast<std::int32_t>(c) + entry.delta));
      }
      unchanged_from = p + length;
    }
    if ((entry.flags & lowercase_case_ignorable) == 0) {
      after_cased = (entry.flags & lowercase_cased) != 0;
    }
    p += length;
  }
  flush_unchanged();
}

}  // namespace chazhao
