#include "platform/office/zip_package.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_deep_path.h"
#endif

#include "platform/office/zip_part_stream.h"

namespace chazhao {
namespace {

std::optional<ZipPackage> package_of(std::optional<ZipArchive> archive) {
  if (!archive) return std::nullopt;
  ZipPackage package;
  package.archive = std::move(*archive);
  return package;
}

// A part that can be read: its entry, and where its compressed bytes lie.
struct PartData {
  const ZipEntry* entry = nullptr;
  ZipDataRange range;
};

std::optional<PartData> part_data(const ZipPackage& package, std::string_view name) {
  const ZipEntry* entry = find_zip_entry(package.archive, name);
  if (entry == nullptr) return std::nullopt;
  const std::optional<ZipDataRange> range = zip_entry_data(package.archive, *entry);
  if (!range) return std::nullopt;
  return PartData{entry, *range};
}

#ifndef _WIN32
// The file's bytes, read with as few calls as it takes, and the package over them. A file that
// changes size meanwhile is read as far as it was.
std::optional<ZipPackage> read_whole_zip(int fd, std::size_t size) {
  std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, bytes.get() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::optional<ZipPackage> package =
      package_of(open_zip_archive(std::span<const char>(bytes.get(), got)));
  if (package) {
    package->bytes = std::move(bytes);
    package->bytes_size = got;
  }
  return package;
}
#endif

char* compressed_buffer(ZipBuffers& buffers, std::size_t size) {
  if (size > buffers.capacity) {
    buffers.compressed.reset(new char[size]);
    buffers.capacity = size;
  }
  return buffers.compressed.get();
}

// Deflate never needs more than a few bytes per block beyond what it stores: a part whose
// compressed bytes pass its inflated size by more than this is left to the stream.
constexpr std::uint64_t compressed_slack_bytes = 1024;

}  // namespace

#ifdef _WIN32
std::optional<ZipPackage> open_zip_file(const std::filesystem::path& file) {
  // By its wide path in the form that also reaches past MAX_PATH.
  std::optional<OpenedFile> opened = open_for_reading(file);
  if (!opened) return std::nullopt;
  if (opened->size <= zip_whole_read_cap_bytes) {
    const auto size = static_cast<std::size_t>(opened->size);
    std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
    const std::int64_t got = read_at(*opened, bytes.get(), 0, size);
    if (got < 0) return std::nullopt;
    std::optional<ZipPackage> package = package_of(
        open_zip_archive(std::span<const char>(bytes.get(), static_cast<std::size_t>(got))));
    if (package) {
      package->bytes = std::move(bytes);
      package->bytes_size = static_cast<std::size_t>(got);
    }
    return package;
  }
  return package_of(open_zip_archive(std::move(*opened)));
}
#else
std::optional<ZipPackage> open_zip_file(const std::filesystem::path& file) {
  // Opened by the program itself: also below the system's path limit, and without blocking
  // on a pipe that bears an office file's name.
  const int fd = open_deep(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(status.st_size) <= zip_whole_read_cap_bytes) {
    auto package = read_whole_zip(fd, static_cast<std::size_t>(status.st_size));
    ::close(fd);
    return package;
  }
  // The archive owns the descriptor from here and closes it.
  OpenedFile opened;
  opened.handle = fd;
  opened.size = static_cast<std::uint64_t>(status.st_size);
  return package_of(open_zip_archive(std::move(opened)));
}
#endif

std::optional<ZipPackage> open_zip_bytes(std::span<const char> bytes) {
  return package_of(open_zip_archive(bytes));
}

bool zip_has_part(const ZipPackage& package, std::string_view name) {
  return find_zip_entry(package.archive, name) != nullptr;
}

std::optional<std::string_view> zip_part_name(const ZipPackage& package, std::string_view name) {
  const ZipEntry* entry = find_zip_entry(package.archive, name);
  if (entry == nullptr) return std::nullopt;
  return entry->name;
}

std::optional<std::uint64_t> zip_part_size(const ZipPackage& package, std::string_view name) {
  const ZipEntry* entry = find_zip_entry(package.archive, name);
  if (entry == nullptr) return std::nullopt;
  // Past the ratio floor a part inflates to less than zip_ratio_cap times its compressed bytes
  // and one more: the stream refuses it beyond.
  const std::uint64_t compressed = std::min(entry->compressed_size, zip_part_cap_bytes);
  const std::uint64_t by_ratio = std::max(zip_ratio_floor_bytes, zip_ratio_cap * (compressed + 1));
  return std::min({entry->size, zip_part_cap_bytes, by_ratio});
}

void ZipBuffers::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const {
  libdeflate_free_decompressor(decompressor);
}

std::optional<std::size_t> inflate_zip_part_whole(const ZipPackage& package, std::string_view name,
                                                  char* out, std::size_t capacity,
                                                  ZipBuffers& buffers) {
  if (package.stop.stop_requested()) return std::nullopt;
  const std::optional<PartData> part = part_data(package, name);
  if (!part) return std::nullopt;
  const ZipEntry& entry = *part->entry;
  if (entry.size == 0 || entry.size > capacity || entry.size > zip_part_cap_bytes ||
      entry.compressed_size > entry.size + compressed_slack_bytes ||
      (entry.size > zip_ratio_floor_bytes && entry.size / zip_ratio_cap > entry.compressed_size) ||
      package.inflated_bytes + entry.size > zip_package_cap_bytes) {
    return std::nullopt;
  }
  if (!buffers.decompressor) buffers.decompressor.reset(libdeflate_alloc_decompressor());
  libdeflate_decompressor* decompressor = buffers.decompressor.get();
  if (decompressor == nullptr) return std::nullopt;

  // The compressed bytes as they stand in the archive, all of them and no more.
  const auto compressed_size = static_cast<std::size_t>(part->range.size);
  const char* compressed =
      zip_bytes_in_memory(package.archive, part->range.offset, part->range.size);
  if (compressed == nullptr) {
    char* read = compressed_buffer(buffers, compressed_size + 1);
    if (!read_zip_bytes(package.archive, part->range.offset, read, compressed_size)) {
      return std::nullopt;
    }
    compressed = read;
  }

  const auto size = static_cast<std::size_t>(entry.size);
  if (entry.method == zip_method_stored) {
    if (compressed_size != size) return std::nullopt;
    std::memcpy(out, compressed, size);
  } else {
    std::size_t used_in = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        decompressor, compressed, compressed_size, out, size, &used_in, &produced);
    if (result != LIBDEFLATE_SUCCESS || used_in != compressed_size || produced != size) {
      return std::nullopt;
    }
  }
  if (libdeflate_crc32(0, out, size) != entry.crc) return std::nullopt;
  package.inflated_bytes += entry.size;
  return size;
}

bool stream_zip_part(const ZipPackage& package, std::string_view name, const ZipBufferFn& buffer,
                     const ZipChunkFn& chunk) {
  const std::optional<PartData> part = part_data(package, name);
  if (!part || part->entry->size > zip_part_cap_bytes) return false;
  const std::uint64_t compressed = part->range.size;

  ZipPartStream bytes(package.archive, *part->entry, part->range);
  // The header's sizes are not trusted: the count of bytes actually inflated is what is
  // checked, against the limits and against the header's size, which the budget of a read was
  // reckoned from. A part that inflates beyond its size is damaged (its CRC, had it been read
  // to its size only, would not match).
  const std::uint64_t most = part->entry->size;
  std::uint64_t inflated = 0;
  for (;;) {
    if (package.stop.stop_requested()) return false;
    char* target = buffer(zip_chunk_bytes);
    if (target == nullptr) return false;
    const std::optional<std::size_t> got = bytes.fill(target, zip_chunk_bytes);
    if (!got) return false;
    inflated += *got;
    package.inflated_bytes += *got;
    if (inflated > most || package.inflated_bytes > zip_package_cap_bytes) {
      return false;
    }
    if (inflated > zip_ratio_floor_bytes && inflated / zip_ratio_cap > compressed) return false;
    const bool last = *got == 0;
    if (!chunk(*got, last)) return false;
    if (last) return true;
  }
}

}  // namespace chazhao
