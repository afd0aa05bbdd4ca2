#pragma once

// The walk's packed records as plain ones, in the order the walk added them.

#include <string>
#include <vector>

#include "index/directory_record.h"
#include "index/packed_records.h"

namespace chazhao::testing {

inline std::vector<DirectoryRecord> unpacked(const PackedRecords& packed) {
  std::vector<DirectoryRecord> records;
  for (const auto& record : packed.records) {
    const PackedRecordView v = view(record);
    records.push_back({std::string(v.dirpath),
                       {v.dirnames.begin(), v.dirnames.end()},
                       {v.filenames.begin(), v.filenames.end()}});
  }
  return records;
}

}  // namespace chazhao::testing
