#include "search/name_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "index/index_pass.h"
#include "index/root_tally.h"
#include "search/folded_search.h"
#include "search/lowercase.h"
#include "search/text_match.h"

namespace chazhao {

namespace {

// Results reach the window in pieces of about this size: one piece is one insertion there,
// and the companion writes each as it comes, so a million results are never held twice.
constexpr std::size_t batch_bytes = 1 << 20;

// An extension of at most seven bytes, all ASCII, as one word: its bytes lower-cased (first
// byte lowest) and its length in the top byte. A category's members become such keys once,
// so that testing a name is a few compares of words.
using ExtensionKey = std::uint64_t;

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

std::optional<ExtensionKey> key_of(std::string_view extension) {
  if (extension.size() > 7) return std::nullopt;
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < extension.size(); ++i)
    word |= std::uint64_t{static_cast<unsigned char>(extension[i])} << (8 * i);
  return key_of_word(word, extension.size());
}

// The key of extension_of(name), read from the last eight bytes of the name at once; nullopt
// where that does not settle it (a short name, no dot among those bytes, a name that starts
// with a dot, an extension outside ASCII), which the caller then works out in full.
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

// The keys of a category's members that an extension in ASCII can equal: an ASCII extension
// lowers to ASCII, so only members of up to seven plain bytes, already lower-case.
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

// What every visitor of one scan shares.
struct NameScanOf {
  const Preamble* preamble;
  const NameScan& scan;
  const PreparedQuery& query;
  const std::vector<ExtensionKey>& members;
  bool one_character_may_pass;
};

// The lines of one stretch of the index, as a visitor of the pass finds them. A name the memo
// gives is settled only once the pass ends; its line then takes the place kept for it.
struct NameVisitor {
  const NameScanOf* of = nullptr;
  NameScanFound::Part found;
  std::vector<std::string> later_dirpaths;
  std::size_t later_count = 0;
  std::string extension;
  std::string lowered;  // a name's lower-case form, where the match needs one
  std::string dirpath;
  bool in_scope_now = false;
  bool in_files = false;

  static constexpr std::size_t no_token = static_cast<std::size_t>(-1);

  bool looks_here() const { return in_scope_now && in_files != of->scan.folder_names; }
  bool passes(std::string_view name, bool ascii) {
    return contains_lowercased(name, of->query, ascii, lowered) &&
           extension_kept(name, of->scan, of->members, extension);
  }

  void begin_record(std::string_view path) {
    in_scope_now = in_scope(path, of->preamble->p);
    // The pass's bytes move on: the path is kept while its names come.
    if (in_scope_now) dirpath.assign(path);
    in_files = false;
  }
  void folder_names_end() { in_files = true; }
  void name(std::string_view name, bool ascii) {
    if (looks_here() && passes(name, ascii)) found.lines.add(dirpath, name);
  }
  std::size_t later_name() {
    if (!looks_here() || !of->one_character_may_pass) return no_token;
    found.later.push_back({found.lines.size(), {}});
    later_dirpaths.push_back(dirpath);
    return found.later.size() - 1;
  }
  void settle(std::size_t token, std::string_view name) {
    if (token == no_token) return;
    const bool ascii = static_cast<unsigned char>(name[0]) < 0x80;
    if (!passes(name, ascii)) return;
    ++later_count;
    found.later[token].line = later_dirpaths[token] + "/" + std::string(name) + "\n";
  }
};

}  // namespace

std::optional<NameScanFound> scan_index_names(const std::filesystem::path& file,
                                              const Preamble& preamble, const NameScan& scan,
                                              RootTally* tally) {
  const PreparedQuery query = prepare_query(preamble.words);
  const std::vector<ExtensionKey> members = member_keys(scan.extensions);
  // A name of one character has no extension; one below U+0100 lower-cases to at most two
  // bytes, so only a query that short can find it.
  const bool one_character_may_pass = scan.extensions.empty() && scan.extension_part.empty() &&
                                      query.form != PreparedQuery::Form::none &&
                                      query.text.size() <= 2;
  const NameScanOf of{&preamble, scan, query, members, one_character_may_pass};
  auto pass = read_index_pass_tallying<NameVisitor>(
      file,
      [&of](bool) {
        NameVisitor visitor;
        visitor.of = &of;
        return visitor;
      },
      tally);
  if (!pass.read()) return std::nullopt;
  NameScanFound found;
  for (NameVisitor& visitor : pass.visitors) {
    found.count += visitor.found.lines.count + visitor.later_count;
    found.parts.push_back(std::move(visitor.found));
  }
  return found;
}

std::size_t write_found(const NameScanFound& found, Ui& ui) {
  // Pieces of about batch_bytes, each ended at a line break: one piece is one insertion in
  // the window, and the companion writes each as it comes.
  const auto put = [&ui](std::string_view piece) {
    while (piece.size() > batch_bytes) {
      const std::size_t cut = piece.rfind('\n', batch_bytes);
      const std::size_t end = cut == std::string_view::npos ? piece.find('\n') : cut;
      ui.append_link_lines(piece.substr(0, end + 1));
      piece.remove_prefix(end + 1);
    }
    if (!piece.empty()) ui.append_link_lines(piece);
  };
  for (const NameScanFound::Part& part : found.parts) {
    // The lines of memo names stand between the others, at line breaks.
    std::size_t passed = 0;
    auto later = part.later.begin();
    part.lines.for_each_piece([&](std::string_view piece) {
      while (later != part.later.end() && later->at < passed + piece.size()) {
        const std::size_t before = later->at - passed;
        put(piece.substr(0, before));
        piece.remove_prefix(before);
        passed += before;
        if (!later->line.empty()) put(later->line);
        ++later;
      }
      put(piece);
      passed += piece.size();
    });
    for (; later != part.later.end(); ++later) {
      if (!later->line.empty()) put(later->line);
    }
  }
  return found.count;
}

}  // namespace chazhao
