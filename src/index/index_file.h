#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index/directory_record.h"
#include "platform/file_bytes.h"
#include "platform/large_table.h"

namespace chazhao {

// The index file of the working directory.
inline constexpr std::string_view index_file_name = "盘目录.pkl";

// Where one record's texts stand: its dirpath as the place and length of its bytes in the
// file (so that comparing its length, as the start-up report does for every record, reads
// nothing from the file), and the numbers of its names: its dirnames from `first_name` up to
// `first_file`, its filenames from there up to `end`.
struct RecordSlots {
  std::uint64_t dirpath_at;
  std::uint64_t dirpath_length;
  std::uint64_t first_name;
  std::uint64_t first_file;
  std::uint64_t end;

  std::string_view dirpath(const char* bytes) const {
    return {bytes + dirpath_at, static_cast<std::size_t>(dirpath_length)};
  }
  bool operator==(const RecordSlots&) const = default;
};

// The records of one stretch of the file with their names, as one reading thread laid them
// out. A file read by several threads at once keeps the tables each of them filled, so that
// nothing is copied to join them; the names of one record always stand in its part.
struct IndexPart {
  std::uint64_t first_name = 0;  // the number of its first name
  std::size_t first_record = 0;  // the number of its first record
  LargeTable<TextRef> names;
  LargeTable<RecordSlots> slots;  // their name numbers count across all parts
};

// What a read of an index lays out: the whole of it, or only the records' paths, which is
// all the start-up report looks at. Either way every byte of the stream is checked, so both
// give the same verdict on a file.
enum class IndexRead : bool { whole, paths_only };

// A whole index file in memory: the bytes as read, every name as a TextRef into them (the
// names of one record stand together), and one RecordSlots per record, in file order. Read
// with only the paths, every record shows no names.
struct LoadedIndex {
  FileBytes bytes;
  IndexRead laid_out = IndexRead::whole;
  std::vector<IndexPart> parts = std::vector<IndexPart>(1);  // in file order

  std::size_t record_count() const { return parts.back().first_record + parts.back().slots.size(); }
  std::uint64_t name_count() const { return parts.back().first_name + parts.back().names.size(); }
  // The part that holds record `i`: the last that starts at or before it.
  const IndexPart& part_of(std::size_t i) const {
    std::size_t low = 0;
    std::size_t high = parts.size();
    while (high - low > 1) {
      const std::size_t middle = (low + high) / 2;
      if (parts[middle].first_record <= i) {
        low = middle;
      } else {
        high = middle;
      }
    }
    return parts[low];
  }
  RecordView record(std::size_t i) const { return record_in(part_of(i), i); }
  // Record `i`, which `part` holds.
  RecordView record_in(const IndexPart& part, std::size_t i) const {
    const RecordSlots& s = part.slots[i - part.first_record];
    const char* base = bytes.data();
    const TextRef* refs = part.names.data() + (s.first_name - part.first_name);
    const auto dirnames = static_cast<std::size_t>(s.first_file - s.first_name);
    return {s.dirpath(base),
            {base, refs, dirnames},
            {base, refs + dirnames, static_cast<std::size_t>(s.end - s.first_file)}};
  }

  // The records in file order, for range-for.
  struct Records {
    const LoadedIndex* index;
    // Steps through the parts in turn, so that no record is looked for.
    struct iterator {
      const LoadedIndex* index;
      std::size_t part;
      std::size_t i;
      RecordView operator*() const { return index->record_in(index->parts[part], i); }
      iterator& operator++() {
        ++i;
        while (part + 1 < index->parts.size() && i >= index->parts[part + 1].first_record) ++part;
        return *this;
      }
      bool operator==(const iterator& other) const { return i == other.i; }
    };
    std::size_t size() const { return index->record_count(); }
    RecordView operator[](std::size_t i) const { return index->record(i); }
    RecordView back() const { return index->record(index->record_count() - 1); }
    iterator begin() const {
      iterator first{index, 0, 0};
      // Parts before the first record's hold none.
      while (first.part + 1 < index->parts.size() && index->parts[first.part + 1].first_record == 0)
        ++first.part;
      return first;
    }
    iterator end() const { return {index, index->parts.size() - 1, index->record_count()}; }
  };
  Records records() const { return {this}; }
};

// The exact byte stream of the index for records already in order.
std::string encode_index(std::span<const DirectoryRecord> records);

// Why a file is no index: the first rule of the format its stream broke, as the reader met it.
// Nothing shows it to the user (any such file is simply "no index"); it is there for the
// tests, the fuzz target and whoever looks at a damaged file.
enum class IndexFault : std::uint8_t {
  none,                   // an index
  unreadable,             // the file is missing, or could not be read whole
  wrong_version,          // the stream does not begin with the version code and number
  unknown_code,           // a code the format does not have
  past_the_end,           // a length, a number or a code's bytes run past the end of the file
  not_extended_utf8,      // a text that is not extended UTF-8
  fetch_never_stored,     // a memo fetch of a number no store has given yet
  too_few_values,         // a code takes more values than stand above the topmost mark
  no_open_mark,           // append-many with no mark open
  append_to_non_list,     // an append whose target is not a list
  no_stop_code,           // the bytes end before the stop code
  mark_open_at_stop,      // a mark still open at the stop code
  not_one_list_at_stop,   // at the stop code, anything but one list is left
  not_a_list_of_records,  // the list left is not of records of a text and two lists of texts
  list_in_two_places,     // one list named twice: by two records, or as both lists of one
};

// An index, or why the bytes are none.
struct IndexParse {
  std::optional<LoadedIndex> index;
  IndexFault fault = IndexFault::none;  // none exactly when `index` holds one
};

// Parses a whole file's bytes; nullopt for any malformed stream (no partial index). Throws
// std::bad_alloc only when memory runs out.
std::optional<LoadedIndex> parse_index(FileBytes bytes, IndexRead what = IndexRead::whole);
std::optional<LoadedIndex> parse_index(std::vector<char> bytes);
// The same, saying which rule a refused stream broke.
IndexParse parse_index_or_fault(FileBytes bytes, IndexRead what = IndexRead::whole);

// Reads one file whole and parses it; nullopt when missing, unopenable or malformed.
std::optional<LoadedIndex> read_index(const std::filesystem::path& file,
                                      IndexRead what = IndexRead::whole);
IndexParse read_index_or_fault(const std::filesystem::path& file,
                               IndexRead what = IndexRead::whole);

// Writes the records to `file`, replacing it only once the new content is safely on disk.
// False when it could not be written; the former file is then untouched.
bool write_index(std::span<const DirectoryRecord> records, const std::filesystem::path& file);

struct PackedRecords;

// The same for records held packed, already sorted: the stream is encoded straight into the
// new file, so the whole of it is never in memory.
bool write_index(const PackedRecords& records, const std::filesystem::path& file);

}  // namespace chazhao
