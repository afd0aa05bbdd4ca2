#pragma once

// A part's bytes handed out in pieces as the archive stores them, or inflated through zlib,
// however large the part: the compressed bytes are read as they are needed.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/office/zip_archive.h"

namespace chazhao {

class ZipPartStream {
 public:
  // The entry's method is stored or deflated, and `range` is where its compressed bytes lie.
  ZipPartStream(const ZipArchive& archive, const ZipEntry& entry, ZipDataRange range);
  ZipPartStream(const ZipPartStream&) = delete;
  ZipPartStream& operator=(const ZipPartStream&) = delete;
  ~ZipPartStream();

  // Up to `capacity` bytes into `out`, fewer only at the end of the part (none once it has
  // ended). The part ends where the deflate stream does, or where its compressed bytes do.
  // nullopt for bytes that cannot be read or do not inflate, or whose CRC is not the entry's:
  // that is found as the last byte comes.
  std::optional<std::size_t> fill(char* out, std::size_t capacity);

 private:
  // The next piece of compressed bytes; empty at their end, nullopt when they cannot be read.
  std::optional<std::span<const char>> next_input();

  const ZipArchive& archive_;
  ZipDataRange range_;
  std::uint64_t taken_ = 0;
  std::unique_ptr<char[]> piece_;
  std::span<const char> input_;
  bool input_ended_ = false;

  bool deflated_;
  z_stream stream_{};
  bool started_ = false;
  bool ended_ = false;
  std::uint32_t crc_;
  std::uint32_t crc_seen_ = 0;
};

}  // namespace chazhao
