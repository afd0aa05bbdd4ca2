#include "search/extension_keys.h"

#include <algorithm>
#include <cstring>

#include "search/text_match.h"

namespace chazhao {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

// The key of `bytes`, the `size` (up to seven) low bytes of `word`, the rest zero; nullopt
// when any is outside ASCII.
std::optional<ExtensionKey> key_of_word(std::uint64_t word, std::size_t size) {
  if ((word & high_bits) != 0) return std::nullopt;
  // Eight bytes below 0x80 at once: a byte from 'A' to 'Z' gets its 0x20 bit.
  const std::uint64_t from_a = word + (0x80 - 'A') * ones;
  const std::uint64_t past_z = word + (0x80 - 'Z' - 1) * ones;
  return (word | (((from_a ^ past_z) & high_bits) >> 2)) | (std::uint64_t{size} << 56);
}

}  // namespace

std::optional<ExtensionKey> key_of(std::string_view extension) {
  if (extension.size() > 7) return std::nullopt;
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < extension.size(); ++i)
    word |= std::uint64_t{static_cast<unsigned char>(extension[i])} << (8 * i);
  return key_of_word(word, extension.size());
}

std::optional<ExtensionKey> quick_extension_key(std::string_view name) {
  if (name.size() < 8 || name[0] == '.') return std::nullopt;
  std::uint64_t word = 0;
  std::memcpy(&word, name.data() + name.size() - 8, 8);
  // Bytes equal to '.', exactly (no borrow from one byte into the next).
  const std::uint64_t x = word ^ ('.' * ones);
  const std::uint64_t dots = ~(((x & ~high_bits) + ~high_bits) | x) & high_bits;
  if (dots == 0) return std::nullopt;
  const auto last_dot = static_cast<std::size_t>(63 - __builtin_clzll(dots)) / 8;
  if (last_dot == 0) return std::nullopt;  // an extension of eight bytes
  // The name does not start with a dot, so a character before this one is no dot.
  return key_of_word(word >> (8 * last_dot), 8 - last_dot);
}

std::vector<ExtensionKey> member_keys(std::span<const std::string_view> members) {
  std::vector<ExtensionKey> keys;
  for (const std::string_view member : members) {
    const bool lower_case = member.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == member.npos;
    if (const auto key = key_of(member); key && lower_case) keys.push_back(*key);
  }
  return keys;
}

bool extension_kept(std::string_view name, const NameScan& scan,
                    const std::vector<ExtensionKey>& members, std::string& extension) {
  if (scan.extensions.empty() && scan.extension_part.empty()) return true;
  if (scan.extension_part.empty()) {
    // Outside ASCII a character may lower-case to another number of bytes, and long
    // extensions are rare: those take the full mapping below.
    auto key = quick_extension_key(name);
    if (!key) key = key_of(extension_of(name));
    if (key) return std::find(members.begin(), members.end(), *key) != members.end();
  }
  lower_extension_into(name, extension);
  if (!scan.extension_part.empty()) {
    // A name without extension has an empty one, in which the non-empty part never occurs.
    return extension.find(scan.extension_part) != std::string::npos;
  }
  for (const std::string_view member : scan.extensions) {
    if (extension == member) return true;
  }
  return false;
}

}  // namespace chazhao
