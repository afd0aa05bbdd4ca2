#pragma once

// Small helpers for spelling out index byte streams in tests.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "index/index_file.h"
#include "support/index_records.h"
#include "support/records/directory_records.h"

namespace chazhao::testing {

inline std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline std::string little_endian(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

inline std::size_t read_little_endian(std::string_view stream, std::size_t at, int width) {
  std::size_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(stream[at + static_cast<std::size_t>(i)]);
  return value;
}

// A text of up to 255 bytes written in full and stored: 0x8C, length, bytes, 0x94.
inline std::string short_text(std::string_view text) {
  return bytes({0x8C, static_cast<int>(text.size())}) + std::string(text) + bytes({0x94});
}

// A frame with its header: 0x95, the 8-byte length, the content.
inline std::string framed(std::string_view content) {
  return bytes({0x95}) + little_endian(content.size(), 8) + std::string(content);
}

inline const std::string version = bytes({0x80, 0x04});
inline const std::string stored_empty_list = bytes({0x5D, 0x94});

inline std::vector<char> as_vector(std::string_view text) {
  return std::vector<char>(text.begin(), text.end());
}

// Records as comparable values, from what was written or from what was read back.
using RecordTuple = std::tuple<std::string, std::vector<std::string>, std::vector<std::string>>;

inline std::vector<RecordTuple> tuples(const std::vector<DirectoryRecord>& records) {
  std::vector<RecordTuple> out;
  for (const auto& r : records) out.emplace_back(r.dirpath, r.dirnames, r.filenames);
  return out;
}

inline std::vector<RecordTuple> tuples(const PassRecords& read) {
  return tuples(read.records);
}

}  // namespace chazhao::testing

namespace chazhao {

// The records of a stream, as every command reads them; nullopt when it is no index.
inline std::optional<std::vector<DirectoryRecord>> parse_index(std::string_view stream) {
  testing::PassRecords read = testing::read_records_of_bytes(stream);
  if (read.fault != IndexFault::none) return std::nullopt;
  return std::move(read.records);
}

// The rule a stream breaks, IndexFault::none for an index.
inline IndexFault fault_of(std::string_view stream, const PassShape& shape = {}) {
  return testing::read_records_of_bytes(stream, shape).fault;
}

}  // namespace chazhao

namespace chazhao {

// The records of an index file, as every command reads them; nullopt when it is no index.
inline std::optional<std::vector<DirectoryRecord>> read_index(const std::filesystem::path& file) {
  testing::PassRecords read = testing::read_records(file);
  if (read.fault != IndexFault::none) return std::nullopt;
  return std::move(read.records);
}

}  // namespace chazhao
