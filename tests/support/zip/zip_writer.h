#pragma once

// Zip archives made in memory, for the tests, the fuzz seeds and the bench: parts stored or
// deflated, and on request in the layouts that some writers use and the reader must follow
// (sizes after the data in a descriptor, zip64 fields and end records).

#include <cstdint>
#include <string>
#include <string_view>

namespace chazhao::testing {

struct ZipWriteOptions {
  bool deflated = true;
  // The local header leaves the CRC and sizes zero, and a data descriptor after the data
  // gives them.
  bool data_descriptor = false;
  // Every entry's sizes and offset in a zip64 extra field, and the directory found through
  // a zip64 end record: what a writer does past 4 GiB or 65535 entries.
  bool zip64 = false;
};

class ZipWriter {
 public:
  explicit ZipWriter(ZipWriteOptions options = {}) : options_(options) {}

  void add(std::string_view name, std::string_view content);
  // The archive's bytes: what was added, the central directory and its end records.
  std::string finish();

 private:
  ZipWriteOptions options_;
  std::string bytes_;
  std::string directory_;
  std::uint64_t entries_ = 0;
};

}  // namespace chazhao::testing
