#pragma once

// Small helpers for spelling out index byte streams in tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "index/directory_record.h"
#include "index/index_file.h"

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

inline std::vector<RecordTuple> tuples(const LoadedIndex& index) {
  std::vector<RecordTuple> out;
  for (const auto& view : index.records()) {
    out.emplace_back(std::string(view.dirpath),
                     std::vector<std::string>(view.dirnames.begin(), view.dirnames.end()),
                     std::vector<std::string>(view.filenames.begin(), view.filenames.end()));
  }
  return out;
}

}  // namespace chazhao::testing
