/*
 * Builds a zip archive in memory in two growing strings: an added part goes at once into the entry
 * bytes as local header, name, extra field, data and optional descriptor, while its central
 * directory record gathers in the second string. Finishing joins the two and appends the end
 * records; the offsets noted while adding hold because the entry bytes come first in the result.
 * Numbers are written least significant byte first. The options shape all entries alike, so the
 * zip64 and descriptor layouts appear even for tiny content.
 */
#include "support/zip/zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace chazhao::testing {
namespace {

void put16(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 2; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put32(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Gives a raw deflate stream: the negative window bits leave out zlib's own header and trailer,
// which zip entries do not carry. The output is sized by deflateBound for the whole input, so one
// call with Z_FINISH has to end the stream; any other status throws, after the stream is released.
std::string deflated(std::string_view content) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

constexpr std::uint32_t saturated32 = 0xFFFFFFFF;

}  // namespace

void ZipWriter::add(std::string_view name, std::string_view content) {
  const std::string data = options_.deflated ? deflated(content) : std::string(content);
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  // Taken before the entry's first byte is appended, so it is where the local header starts: 0 for
  // the first entry.
  const std::uint64_t offset = bytes_.size();
  const std::uint16_t method = options_.deflated ? 8 : 0;
  // Names in UTF-8, and with a data descriptor its flag.
  const std::uint16_t flags = (1u << 11) | (options_.data_descriptor ? (1u << 3) : 0);
  const std::uint16_t version = options_.zip64 ? 45 : 20;

  std::string local_extra;
  if (options_.zip64) {
    put16(local_extra, 0x0001);
    put16(local_extra, 16);
    // Uncompressed size first, then compressed: the reverse of the order in the 32-bit header
    // fields.
    put64(local_extra, options_.data_descriptor ? 0 : content.size());
    put64(local_extra, options_.data_descriptor ? 0 : data.size());
  }
  put32(bytes_, 0x04034b50);
  put16(bytes_, version);
  put16(bytes_, flags);
  put16(bytes_, method);
  put32(bytes_, 0);  // time and date
  if (options_.data_descriptor) {
    put32(bytes_, 0);
    put32(bytes_, options_.zip64 ? saturated32 : 0);
    put32(bytes_, options_.zip64 ? saturated32 : 0);
  } else {
    put32(bytes_, crc);
    put32(bytes_, options_.zip64 ? saturated32 : data.size());
    put32(bytes_, options_.zip64 ? saturated32 : content.size());
  }
  put16(bytes_, name.size());
  put16(bytes_, local_extra.size());
  bytes_ += name;
  bytes_ += local_extra;
  bytes_ += data;
  if (options_.data_descriptor) {
    put32(bytes_, 0x08074b50);
    put32(bytes_, crc);
    // The descriptor has no extra field to widen it, so under zip64 its two sizes take eight bytes
    // each instead of four.
    if (options_.zip64) {
      put64(bytes_, data.size());
      put64(bytes_, content.size());
    } else {
      put32(bytes_, data.size());
      put32(bytes_, content.size());
    }
  }

  std::string central_extra;
  if (options_.zip64) {
    put16(central_extra, 0x0001);
    // Three eight-byte values, the two sizes and the offset; the local field has no offset and so
    // says 16.
    put16(central_extra, 24);
    put64(central_extra, content.size());
    put64(central_extra, data.size());
    put64(central_extra, offset);
  }
  put32(directory_, 0x02014b50);
  put16(directory_, (3u << 8) | version);  // made on Unix
  put16(directory_, version);
  put16(directory_, flags);
  put16(directory_, method);
  put32(directory_, 0);
  put32(directory_, crc);
  put32(directory_, options_.zip64 ? saturated32 : data.size());
  put32(directory_, options_.zip64 ? saturated32 : content.size());
  put16(directory_, name.size());
  put16(directory_, central_extra.size());
  put16(directory_, 0);  // comment
  put16(directory_, 0);  // disk
  put16(directory_, 0);  // internal attributes
  // The upper half of the external attributes holds the Unix mode.
  put32(directory_, 0644u << 16);
  put32(directory_, options_.zip64 ? saturated32 : offset);
  directory_ += name;
  directory_ += central_extra;
  ++entries_;
}

// Works on a copy and leaves the members as they were, so it can be called again, or after further
// parts are added.
std::string ZipWriter::finish() {
  std::string out = bytes_;
  const std::uint64_t directory_at = out.size();
  out += directory_;
  if (options_.zip64) {
    const std::uint64_t record_at = out.size();
    put32(out, 0x06064b50);
    // Counts what follows this field: 2 + 2 + 4 + 4 bytes and four eight-byte numbers, 44 in all.
    put64(out, 44);
    put16(out, (3u << 8) | 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, entries_);
    put64(out, entries_);
    put64(out, directory_.size());
    put64(out, directory_at);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, record_at);
    put32(out, 1);
  }
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, options_.zip64 ? 0xFFFF : entries_);
  put16(out, options_.zip64 ? 0xFFFF : entries_);
  put32(out, options_.zip64 ? saturated32 : directory_.size());
  put32(out, options_.zip64 ? saturated32 : directory_at);
  put16(out, 0);  // comment
  return out;
}

}  // namespace chazhao::testing
