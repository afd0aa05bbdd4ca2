/*
 * Hands out one archive part piece by piece, checking its CRC on the way. Each call to fill draws
 * compressed bytes from next_input when input_ runs dry, then copies them or passes them through
 * inflate into the caller's buffer. Position, unread input, zlib state and running CRC live in the
 * object between calls, so calls continue one another.
 */
#include "platform/office/zip_part_stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace chazhao {
namespace {

// Compressed bytes read from a file come in pieces of this size.
constexpr std::size_t piece_bytes = 64 << 10;
// zlib counts its lengths in 32 bits.
constexpr std::size_t zlib_length_cap = 1u << 30;

}  // namespace

ZipPartStream::ZipPartStream(const ZipArchive& archive, const ZipEntry& entry, ZipDataRange range)
    : archive_(archive),
      range_(range),
      deflated_(entry.method == zip_method_deflated),
      crc_(entry.crc) {}

ZipPartStream::~ZipPartStream() {
  if (started_) inflateEnd(&stream_);
}

std::optional<std::span<const char>> ZipPartStream::next_input() {
  const std::uint64_t left = range_.size - taken_;
  if (left == 0) return std::span<const char>();
  // An archive held in memory gives its whole range as one span, without a copy.
  if (const char* in_memory = zip_bytes_in_memory(archive_, range_.offset, range_.size)) {
    taken_ = range_.size;
    return std::span<const char>(in_memory, static_cast<std::size_t>(range_.size));
  }
  // The buffer is reused, so a span from an earlier call is overwritten; fill asks again only once
  // input_ is empty.
  if (!piece_) piece_.reset(new char[piece_bytes]);
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece_bytes));
  if (!read_zip_bytes(archive_, range_.offset + taken_, piece_.get(), length)) {
    return std::nullopt;
  }
  taken_ += length;
  return std::span<const char>(piece_.get(), length);
}

std::optional<std::size_t> ZipPartStream::fill(char* out, std::size_t capacity) {
  std::size_t filled = 0;
  while (filled < capacity && !ended_) {
    if (input_.empty() && !input_ended_) {
      const std::optional<std::span<const char>> piece = next_input();
      if (!piece) return std::nullopt;
      input_ = *piece;
      input_ended_ = input_.empty();
    }
    if (!deflated_) {
      const std::size_t length = std::min(capacity - filled, input_.size());
      if (length != 0) std::memcpy(out + filled, input_.data(), length);
      input_ = input_.subspan(length);
      filled += length;
      ended_ = input_ended_;
      continue;
    }
    if (!started_) {
      // Negative window bits select raw deflate, since zip entries carry no zlib header or
      // trailer.
      if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) return std::nullopt;
      started_ = true;
    }
    const auto in = static_cast<uInt>(std::min(input_.size(), zlib_length_cap));
    const auto room = static_cast<uInt>(std::min(capacity - filled, zlib_length_cap));
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input_.data()));
    stream_.avail_in = in;
    stream_.next_out = reinterpret_cast<Bytef*>(out + filled);
    stream_.avail_out = room;
    const int status = inflate(&stream_, Z_NO_FLUSH);
    // What inflate left unread stays for the next round: of 65536 bytes with 536 left, 65000 are
    // dropped from the front.
    input_ = input_.subspan(in - stream_.avail_in);
    filled += room - stream_.avail_out;
    if (status == Z_STREAM_END) {
      ended_ = true;
    } else if (status == Z_BUF_ERROR && input_ended_) {
      // The compressed bytes end before the deflate stream does: what they gave is the part,
      // if its CRC says so.
      ended_ = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      // Z_BUF_ERROR before the input's end is no failure: the loop goes round for another piece.
      return std::nullopt;
    }
  }
  // The CRC covers the bytes given out, carried on from call to call.
  crc_seen_ = static_cast<std::uint32_t>(libdeflate_crc32(crc_seen_, out, filled));
  if (ended_ && crc_seen_ != crc_) return std::nullopt;
  return filled;
}

}  // namespace chazhao
