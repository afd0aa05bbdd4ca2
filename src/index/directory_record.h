#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "index/text_ref.h"

namespace chazhao {

// One folder as the walk saw it. Paths: C:/ for a root, C:/Windows directly under it,
// C:/Windows\System32 deeper. Names keep the order the file system listed them in.
struct DirectoryRecord {
  std::string dirpath;
  std::vector<std::string> dirnames;
  std::vector<std::string> filenames;
};

// The names of one list of a loaded index, as texts pointing into the file's bytes.
struct NameList {
  const char* bytes = nullptr;
  const TextRef* refs = nullptr;
  std::size_t count = 0;

  struct iterator {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const char* bytes = nullptr;
    const TextRef* at = nullptr;

    std::string_view operator*() const { return text_at(bytes, *at); }
    iterator& operator++() {
      ++at;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at;
      return before;
    }
    difference_type operator-(const iterator& other) const { return at - other.at; }
    bool operator==(const iterator& other) const { return at == other.at; }
  };

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::string_view operator[](std::size_t i) const { return text_at(bytes, refs[i]); }
  iterator begin() const { return {bytes, refs}; }
  iterator end() const { return {bytes, refs + count}; }
};

// A record read back from an index file; its texts point into the file's bytes.
struct RecordView {
  std::string_view dirpath;
  NameList dirnames;
  NameList filenames;
};

// Ascending by dirpath as UTF-8 bytes, then dirnames, then filenames, element by element.
bool record_less(const DirectoryRecord& a, const DirectoryRecord& b);
void sort_records(std::vector<DirectoryRecord>& records);

}  // namespace chazhao
