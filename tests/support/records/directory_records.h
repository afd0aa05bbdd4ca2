#pragma once

// Folder records as plain values, for the tests, the fuzz targets and the bench's made-up
// indexes: the program itself holds its records packed (index/packed_records.h) and never
// needs these.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "index/packed_records.h"

namespace chazhao {

// One folder as the walk saw it. Paths: C:/ for a root, C:/Windows directly under it,
// C:/Windows\System32 deeper. Names keep the order the file system listed them in.
struct DirectoryRecord {
  std::string dirpath;
  std::vector<std::string> dirnames;
  std::vector<std::string> filenames;
};

// The index's order (record_less of packed records) and sorting by it.
bool record_less(const DirectoryRecord& a, const DirectoryRecord& b);
void sort_records(std::vector<DirectoryRecord>& records);

// The records in the same order, packed, and back.
PackedRecords pack(std::span<const DirectoryRecord> records);
std::vector<DirectoryRecord> unpack(const PackedRecords& packed);

// The index's exact byte stream for records already in order, and the file written from them.
std::string encode_index(std::span<const DirectoryRecord> records);
bool write_index(std::span<const DirectoryRecord> records, const std::filesystem::path& file);

}  // namespace chazhao
