#include "search/name_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cores.h"
#include "platform/large_table.h"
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

// Whether `span` holds İ (C4 B0) or the Kelvin sign (E2 84 AA), the only characters outside
// ASCII whose lower-case form holds ASCII.
bool holds_character_lowering_to_ascii(std::string_view span) {
  for (const auto& [lead, rest] : {std::pair<char, std::string_view>{'\xC4', "\xB0"},
                                   std::pair<char, std::string_view>{'\xE2', "\x84\xAA"}}) {
    for (std::size_t at = span.find(lead); at != std::string_view::npos;
         at = span.find(lead, at + 1)) {
      if (span.substr(at + 1, rest.size()) == rest) return true;
    }
  }
  return false;
}

// The names of one list that pass the query, in stored order. The names of a list mostly lie
// one after the other in the file, with only a few code bytes between them: an ASCII query is
// then looked for in that whole stretch at once and each place found is given to the name
// around it; a name outside ASCII that the stretch did not find may still hold the query
// once lower-cased, if the stretch holds one of the two characters that lower-case to ASCII.
// A list whose names are not in file order (fetched from the memo) is tested name by name.
template <typename Keep>
void names_passing(const char* bytes, const TextRef* refs, std::size_t count,
                   const PreparedQuery& query, std::vector<std::size_t>& places, Keep keep) {
  const auto one_by_one = [&] {
    if (query.form == PreparedQuery::Form::every) {
      for (std::size_t i = 0; i < count; ++i) keep(text_at(bytes, refs[i]));
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view name = text_at(bytes, refs[i]);
      if (contains_lowercased(name, query, text_ref_is_ascii(refs[i]))) keep(name);
    }
  };
  if (query.form != PreparedQuery::Form::ascii || count < 2) return one_by_one();
  // Texts whose codes stand in rising order lie apart and in that order: a code never stands
  // inside another text's bytes.
  TextRef any_non_ascii = refs[0];
  for (std::size_t i = 1; i < count; ++i) {
    if ((refs[i] & ~text_ref_non_ascii_bit) <= (refs[i - 1] & ~text_ref_non_ascii_bit))
      return one_by_one();
    any_non_ascii |= refs[i];
  }
  const std::string_view first = text_at(bytes, refs[0]);
  const std::string_view last = text_at(bytes, refs[count - 1]);
  const std::string_view span(first.data(),
                              static_cast<std::size_t>(last.data() + last.size() - first.data()));
  // Only a stretch made of the names and their codes is searched whole, so that no list makes
  // the search read much more than its own names (a short text and its codes take at most
  // 264 bytes).
  if (span.size() > 264 * count + 64) return one_by_one();
  places.clear();
  folded_places(span, query.folded, places);
  // Only a name outside ASCII can hold such a character.
  const bool lowering_to_ascii =
      !text_ref_is_ascii(any_non_ascii) && holds_character_lowering_to_ascii(span);
  if (places.empty() && !lowering_to_ascii) return;
  std::size_t next_place = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view name = text_at(bytes, refs[i]);
    const auto offset = static_cast<std::size_t>(name.data() - span.data());
    while (next_place < places.size() && places[next_place] < offset) ++next_place;
    bool passes = next_place < places.size() &&
                  places[next_place] + query.text.size() <= offset + name.size();
    if (!passes && lowering_to_ascii && !text_ref_is_ascii(refs[i]))
      passes = contains_lowercased_unless_in_place(name, query, false);
    if (passes) keep(name);
  }
}

// What one range of records of a scan needs besides the range.
struct ScanOf {
  const LoadedIndex& index;
  const Preamble& preamble;
  const NameScan& scan;
  const PreparedQuery& query;
  const std::vector<ExtensionKey>& members;
};

// Gives `kept` the path and name of every kept name of the in-scope records from
// `first_record` up to `end_record`, in order.
template <typename Kept>
void scan_records(const ScanOf& of, std::size_t first_record, std::size_t end_record, Kept kept) {
  const char* bytes = of.index.bytes.data();
  std::string extension;
  std::vector<std::size_t> places;
  // Part by part, so that no record is looked for among the parts.
  for (const IndexPart& part : of.index.parts) {
    const std::size_t part_end = part.first_record + part.slots.size();
    const std::size_t from = std::max(first_record, part.first_record);
    const std::size_t to = std::min(end_record, part_end);
    for (std::size_t r = from; r < to; ++r) {
      const RecordSlots& record = part.slots[r - part.first_record];
      const std::string_view dirpath = record.dirpath(bytes);
      if (!in_scope(dirpath, of.preamble.p)) continue;
      const std::uint64_t first = of.scan.folder_names ? record.first_name : record.first_file;
      const std::uint64_t last = of.scan.folder_names ? record.first_file : record.end;
      names_passing(bytes, part.names.data() + (first - part.first_name), last - first, of.query,
                    places, [&](std::string_view name) {
                      if (extension_kept(name, of.scan, of.members, extension)) kept(dirpath, name);
                    });
    }
  }
}

// The result lines, gathered into pieces of about batch_bytes for the window.
struct ResultLines {
  Ui& ui;
  std::string batch;
  std::size_t count = 0;

  void add(std::string_view dirpath, std::string_view name) {
    ++count;
    batch.append(dirpath);
    batch += '/';
    batch.append(name);
    batch += '\n';
    if (batch.size() >= batch_bytes) {
      ui.append_link_lines(batch);
      batch.clear();
    }
  }
  void finish() {
    if (!batch.empty()) ui.append_link_lines(batch);
    batch.clear();
  }
};

// A scan runs on one more thread for each this many names, up to one per core (and eight).
constexpr std::size_t names_per_thread = std::size_t{1} << 16;
constexpr std::size_t most_threads = 8;

// The first record whose names start at or after name number `name`.
std::size_t first_record_from_name(const LoadedIndex& index, std::uint64_t name) {
  for (const IndexPart& part : index.parts) {
    const auto& slots = part.slots;
    const auto found = std::lower_bound(
        slots.begin(), slots.end(), name,
        [](const RecordSlots& slot, std::uint64_t n) { return slot.first_name < n; });
    if (found != slots.end())
      return part.first_record + static_cast<std::size_t>(found - slots.begin());
  }
  return index.record_count();
}

struct Kept {
  std::string_view dirpath;
  std::string_view name;
};

// What a later thread of a scan keeps, in its own table (on large pages: a category may keep
// a name in four).
struct LaterScan {
  std::size_t first_record = 0;
  std::size_t end_record = 0;
  LargeTable<Kept> kept;
  std::exception_ptr failure;
};

// The records are cut into `parts` ranges of about as many names each. Every range but the
// first is scanned on a thread of its own, which only notes what it keeps, while this one
// scans the first and writes its lines; the noted lines follow, range by range. The threads
// meet once, at the end: on this machine waking a waiting thread costs up to a few hundred
// microseconds, which a handing-over per piece would pay again and again.
void scan_in_parts(const ScanOf& of, std::size_t parts, ResultLines& lines) {
  const std::uint64_t names = of.index.name_count();
  std::vector<std::size_t> cuts;  // parts + 1 record numbers
  for (std::size_t i = 0; i < parts; ++i)
    cuts.push_back(first_record_from_name(of.index, names / parts * i));
  cuts.front() = 0;
  cuts.push_back(of.index.record_count());
  std::vector<LaterScan> later(parts - 1);
  for (std::size_t i = 0; i + 1 < parts; ++i) {
    later[i].first_record = cuts[i + 1];
    later[i].end_record = cuts[i + 2];
  }
  std::vector<std::thread> threads;
  // Joins every thread started, however the scan ends.
  struct Joiner {
    std::vector<std::thread>& threads;
    ~Joiner() {
      for (std::thread& thread : threads) {
        if (thread.joinable()) thread.join();
      }
    }
  } joiner{threads};
  for (LaterScan& scan : later) {
    try {
      threads.emplace_back([&of, &scan] {
        try {
          scan_records(of, scan.first_record, scan.end_record,
                       [&scan](std::string_view dirpath, std::string_view name) {
                         scan.kept.push_back({dirpath, name});
                       });
        } catch (...) {
          scan.failure = std::current_exception();
        }
        release_match_buffer();
      });
    } catch (const std::system_error&) {
      break;  // this thread scans the ranges left itself, at the end
    }
  }
  const auto write = [&lines](std::string_view dirpath, std::string_view name) {
    lines.add(dirpath, name);
  };
  scan_records(of, 0, cuts[1], write);
  const std::size_t started = threads.size();
  for (std::size_t i = 0; i < started; ++i) {
    threads[i].join();
    if (later[i].failure) std::rethrow_exception(later[i].failure);
    for (const Kept& kept : later[i].kept) lines.add(kept.dirpath, kept.name);
  }
  if (started < later.size()) scan_records(of, later[started].first_record, cuts.back(), write);
}

}  // namespace

std::size_t scan_names(const Preamble& preamble, const NameScan& scan, Ui& ui) {
  const PreparedQuery query = prepare_query(preamble.words);
  if (query.form == PreparedQuery::Form::none) return 0;
  const std::vector<ExtensionKey> members = member_keys(scan.extensions);
  const ScanOf of{preamble.loaded_directories, preamble, scan, query, members};
  ResultLines lines{ui, {}};
  lines.batch.reserve(batch_bytes + 4096);
  // Where every name is kept, writing the lines is the work, and it stays on this thread.
  const std::size_t parts =
      query.form == PreparedQuery::Form::every && scan.extensions.empty() &&
              scan.extension_part.empty()
          ? 1
          : std::min({usable_cores(), most_threads,
                      static_cast<std::size_t>(of.index.name_count() / names_per_thread)});
  if (parts >= 2) {
    scan_in_parts(of, parts, lines);
  } else {
    scan_records(
        of, 0, of.index.record_count(),
        [&lines](std::string_view dirpath, std::string_view name) { lines.add(dirpath, name); });
  }
  lines.finish();
  return lines.count;
}

}  // namespace chazhao
