#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "index/index_fault.h"
#include "index/index_loading.h"

namespace chazhao {

// The records of an index as the general reader lays them out: texts point into the loaded
// bytes; a record's folder names are names[first_name, first_file), its file names
// names[first_file, end).
struct GeneralRecords {
  struct Record {
    std::string_view dirpath;
    std::size_t first_name;
    std::size_t first_file;
    std::size_t end;
  };
  std::vector<std::string_view> names;
  std::vector<Record> records;
};

// Any stream the codes allow, run as the stack machine the format defines, over the bytes of
// `loading` from the start, reading what is not loaded yet as it comes to it. This reader is
// the one that says what a stream means: every faster path is held to it.
IndexFault read_any_layout(IndexLoading& loading, GeneralRecords& records);

}  // namespace chazhao
