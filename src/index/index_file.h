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
// nothing from the file), its dirnames in LoadedIndex::names from `first_name` up to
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

// A whole index file in memory: the bytes as read, every name as a TextRef into them (the
// names of one record stand together), and one RecordSlots per record, in file order.
struct LoadedIndex {
  FileBytes bytes;
  LargeTable<TextRef> names;
  LargeTable<RecordSlots> slots;

  std::size_t record_count() const { return slots.size(); }
  RecordView record(std::size_t i) const {
    const RecordSlots& s = slots[i];
    const char* base = bytes.data();
    const TextRef* refs = names.data();
    return {s.dirpath(base),
            {base, refs + s.first_name, static_cast<std::size_t>(s.first_file - s.first_name)},
            {base, refs + s.first_file, static_cast<std::size_t>(s.end - s.first_file)}};
  }

  // The records in file order, for range-for.
  struct Records {
    const LoadedIndex* index;
    struct iterator {
      const LoadedIndex* index;
      std::size_t i;
      RecordView operator*() const { return index->record(i); }
      iterator& operator++() {
        ++i;
        return *this;
      }
      bool operator==(const iterator& other) const { return i == other.i; }
    };
    std::size_t size() const { return index->record_count(); }
    RecordView operator[](std::size_t i) const { return index->record(i); }
    RecordView back() const { return index->record(index->record_count() - 1); }
    iterator begin() const { return {index, 0}; }
    iterator end() const { return {index, index->record_count()}; }
  };
  Records records() const { return {this}; }
};

// The exact byte stream of the index for records already in order.
std::string encode_index(std::span<const DirectoryRecord> records);

// Parses a whole file's bytes; nullopt for any malformed stream (no partial index). Throws
// std::bad_alloc only when memory runs out.
std::optional<LoadedIndex> parse_index(FileBytes bytes);
std::optional<LoadedIndex> parse_index(std::vector<char> bytes);

// Reads one file whole and parses it; nullopt when missing, unopenable or malformed.
std::optional<LoadedIndex> read_index(const std::filesystem::path& file);

// Writes the records to `file`, replacing it only once the new content is safely on disk.
// False when it could not be written; the former file is then untouched.
bool write_index(std::span<const DirectoryRecord> records, const std::filesystem::path& file);

struct PackedRecords;

// The same for records held packed, already sorted: the stream is encoded straight into the
// new file, so the whole of it is never in memory.
bool write_index(const PackedRecords& records, const std::filesystem::path& file);

}  // namespace chazhao
