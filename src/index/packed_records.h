#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace chazhao {

// The records of a refresh, held compactly until they are written: each record's texts are
// packed one after the other (length as a variable-length number, then the bytes) into large
// blocks, so a name costs its bytes and one or two more, not a string of its own. The blocks
// never move, so views into them stay valid while the PackedRecords lives, even when it is
// moved or merged into another.
struct PackedRecord {
  const char* bytes = nullptr;  // dirpath, then the dirnames, then the filenames
  std::uint32_t dirname_count = 0;
  std::uint32_t filename_count = 0;
};

// A folder the walk could not open or list, by the path its record would have had, and the
// system's reason. It has no record, and nothing beneath it is walked.
struct UnlistedFolder {
  std::string path;
  std::error_code error;
  bool operator==(const UnlistedFolder&) const = default;
};

struct PackedRecords {
  std::vector<PackedRecord> records;
  std::vector<UnlistedFolder> unlisted;  // not part of the index: the window shows none
  std::vector<std::unique_ptr<char[]>> blocks;
  char* free_begin = nullptr;  // the unused end of the newest block
  std::size_t free_size = 0;
};

// Reads packed texts in order, one after the other.
struct PackedTexts {
  struct iterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    const char* at = nullptr;
    std::uint32_t left = 0;

    std::string_view operator*() const;
    iterator& operator++();
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return left == other.left; }
  };

  const char* first = nullptr;
  std::uint32_t count = 0;

  iterator begin() const { return {first, count}; }
  iterator end() const { return {nullptr, 0}; }
  std::size_t size() const { return count; }
  // Just past the last text.
  const char* end_bytes() const;
};

struct PackedRecordView {
  std::string_view dirpath;
  PackedTexts dirnames;
  PackedTexts filenames;
};

PackedRecordView view(const PackedRecord& record);

// The bytes a text takes packed.
std::size_t packed_size(std::string_view text);

// Packs `text` at `at`, which has room for packed_size(text) bytes; returns its end. The
// view of the packed bytes is in `packed`.
char* pack_text(char* at, std::string_view text, std::string_view& packed);

// Adds a record whose packed texts take `bytes` in all and returns where they go; the caller
// packs dirpath, dirnames and filenames there, in that order.
char* add_record(PackedRecords& records, std::size_t bytes, std::uint32_t dirname_count,
                 std::uint32_t filename_count);

// Moves the records of `from` to the end of `into`; views into either stay valid.
void merge_into(PackedRecords& into, PackedRecords&& from);

// The order of the index: ascending by dirpath as UTF-8 bytes (which is code point order),
// then by dirnames, then by filenames, element by element.
bool record_less(const PackedRecord& a, const PackedRecord& b);

// Sorts the records into the index's order, and the unlisted folders by path, so that no
// walker's timing shows.
void sort_records(PackedRecords& records);

}  // namespace chazhao
