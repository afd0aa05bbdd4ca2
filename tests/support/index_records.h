#pragma once

// The records a pass over an index gives, collected whole, for tests that compare them.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_pass.h"
#include "support/records/directory_records.h"

namespace chazhao::testing {

struct RecordCollector {
  std::vector<DirectoryRecord> records;
  bool in_files = false;
  // Where each name the memo gives goes: its record, its list, its place there.
  struct Later {
    std::size_t record;
    bool in_files;
    std::size_t at;
  };
  std::vector<Later> later;

  std::vector<std::string>& list() {
    return in_files ? records.back().filenames : records.back().dirnames;
  }
  void begin_record(std::string_view dirpath) {
    records.push_back({std::string(dirpath), {}, {}});
    in_files = false;
  }
  void folder_names_end() { in_files = true; }
  void name(std::string_view name, bool) { list().emplace_back(name); }
  std::size_t later_name() {
    later.push_back({records.size() - 1, in_files, list().size()});
    list().emplace_back();
    return later.size() - 1;
  }
  void settle(std::size_t token, std::string_view name) {
    const Later& place = later[token];
    DirectoryRecord& record = records[place.record];
    (place.in_files ? record.filenames : record.dirnames)[place.at] = std::string(name);
  }
};

// What a pass made of a stream: its verdict, and the records when it is an index.
struct PassRecords {
  IndexFault fault = IndexFault::unreadable;
  std::vector<DirectoryRecord> records;
  bool by_general_reader = false;
  std::size_t stretches_joined = 0;  // the stretches whose records made up the index
  std::uint64_t bytes_read = 0;      // by all readers together
};

template <typename Pass>
PassRecords records_of(Pass pass) {
  PassRecords seen{pass.fault, {}, pass.by_general_reader, pass.visitors.size(), pass.bytes_read};
  for (RecordCollector& part : pass.visitors) {
    for (DirectoryRecord& record : part.records) seen.records.push_back(std::move(record));
  }
  return seen;
}

inline PassRecords read_records_of_bytes(std::string_view bytes, const PassShape& shape = {}) {
  return records_of(read_index_pass_of_bytes<RecordCollector>(
      bytes, [](bool) { return RecordCollector{}; }, shape));
}

inline PassRecords read_records(const std::filesystem::path& file, const PassShape& shape = {}) {
  return records_of(read_index_pass<RecordCollector>(
      file, [](bool) { return RecordCollector{}; }, shape));
}

}  // namespace chazhao::testing
