#pragma once

#include <filesystem>
#include <string_view>

#include "platform/file_io.h"

namespace chazhao {

// The index file of the working directory.
inline constexpr std::string_view index_file_name = "盘目录.pkl";

struct PackedRecords;

// The exact byte stream of the index for records already sorted, handed to `sink` piece by
// piece as it is encoded, so the whole of it is never in memory. False once the sink refused
// a piece; nothing more is handed to it then.
bool encode_index(const PackedRecords& records, const ContentSink& sink);

// Writes the records, already sorted, to `file`, replacing it only once the new content is
// safely on disk. False when it could not be written; the former file is then untouched.
// Throws std::bad_alloc when memory ran out, the former file untouched too.
bool write_index(const PackedRecords& records, const std::filesystem::path& file);

}  // namespace chazhao
