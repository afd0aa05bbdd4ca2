#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index/directory_record.h"

namespace chazhao {

// The index file of the working directory.
inline constexpr std::string_view index_file_name = "盘目录.pkl";

// The exact byte stream of the index for records already in order.
std::string encode_index(std::span<const DirectoryRecord> records);

// Writes the records to `file`, replacing it only once the new content is safely on disk.
// False when it could not be written; the former file is then untouched. Throws
// std::bad_alloc when memory ran out, the former file untouched too.
bool write_index(std::span<const DirectoryRecord> records, const std::filesystem::path& file);

struct PackedRecords;

// The same for records held packed, already sorted: the stream is encoded straight into the
// new file, so the whole of it is never in memory.
bool write_index(const PackedRecords& records, const std::filesystem::path& file);

}  // namespace chazhao
