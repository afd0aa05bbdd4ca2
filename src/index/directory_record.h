#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// One folder as the walk saw it. Paths: C:/ for a root, C:/Windows directly under it,
// C:/Windows\System32 deeper. Names keep the order the file system listed them in.
struct DirectoryRecord {
  std::string dirpath;
  std::vector<std::string> dirnames;
  std::vector<std::string> filenames;
};

// Ascending by dirpath as UTF-8 bytes, then dirnames, then filenames, element by element.
bool record_less(const DirectoryRecord& a, const DirectoryRecord& b);
void sort_records(std::vector<DirectoryRecord>& records);

}  // namespace chazhao
