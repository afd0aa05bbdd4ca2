#include "platform/office/zip_package.h"

#include <libdeflate.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_deep_path.h"
#endif

namespace chazhao {
namespace {

void close_archive(zip* archive) {
  zip_discard(archive);
}

std::optional<ZipPackage> package_from_source(zip_source_t* source) {
  if (source == nullptr) return std::nullopt;
  zip_error_t error;
  zip_error_init(&error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(source);
    return std::nullopt;
  }
  ZipPackage package;
  package.archive = {archive, close_archive};
  return package;
}

struct PartFile {
  zip_file_t* file = nullptr;
  ~PartFile() {
    if (file != nullptr) zip_fclose(file);
  }
};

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
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.get(), got, 0, &error);
  zip_error_fini(&error);
  std::optional<ZipPackage> package = package_from_source(source);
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
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_win32w_create(file.c_str(), 0, -1, &error);
  zip_error_fini(&error);
  return package_from_source(source);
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
  std::FILE* stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    ::close(fd);
    return std::nullopt;
  }
  zip_error_t error;
  zip_error_init(&error);
  // The source owns the stream from here and closes it when it is freed.
  zip_source_t* source = zip_source_filep_create(stream, 0, -1, &error);
  zip_error_fini(&error);
  if (source == nullptr) std::fclose(stream);
  return package_from_source(source);
}
#endif

std::optional<ZipPackage> open_zip_bytes(std::span<const char> bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  return package_from_source(source);
}

bool zip_has_part(const ZipPackage& package, std::string_view name) {
  const std::string owned(name);
  return zip_name_locate(package.archive.get(), owned.c_str(), 0) >= 0;
}

std::optional<std::uint64_t> zip_part_size(const ZipPackage& package, std::string_view name) {
  const std::string owned(name);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(package.archive.get(), owned.c_str(), 0, &stat) != 0) return std::nullopt;
  if ((stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
  return stat.size;
}

void ZipBuffers::FreeDecompressor::operator()(libdeflate_decompressor* decompressor) const {
  libdeflate_free_decompressor(decompressor);
}

std::optional<std::size_t> inflate_zip_part_whole(const ZipPackage& package, std::string_view name,
                                                  char* out, std::size_t capacity,
                                                  ZipBuffers& buffers) {
  if (package.stop.stop_requested()) return std::nullopt;
  const std::string owned(name);
  zip_t* archive = package.archive.get();
  const zip_int64_t index = zip_name_locate(archive, owned.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return std::nullopt;
  constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                  ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if ((stat.valid & needed) != needed || stat.comp_method != ZIP_CM_DEFLATE ||
      stat.encryption_method != ZIP_EM_NONE || stat.size == 0 || stat.size > capacity ||
      stat.size > zip_part_cap_bytes || stat.comp_size > stat.size + compressed_slack_bytes ||
      (stat.size > zip_ratio_floor_bytes && stat.size / zip_ratio_cap > stat.comp_size) ||
      package.inflated_bytes + stat.size > zip_package_cap_bytes) {
    return std::nullopt;
  }
  if (!buffers.decompressor) buffers.decompressor.reset(libdeflate_alloc_decompressor());
  libdeflate_decompressor* decompressor = buffers.decompressor.get();
  if (decompressor == nullptr) return std::nullopt;

  // The compressed bytes as they stand in the archive, all of them and no more.
  PartFile part{zip_fopen_index(archive, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED)};
  if (part.file == nullptr) return std::nullopt;
  const auto compressed_size = static_cast<std::size_t>(stat.comp_size);
  char* compressed = compressed_buffer(buffers, compressed_size + 1);
  const zip_int64_t got = zip_fread(part.file, compressed, compressed_size + 1);
  if (got < 0 || static_cast<std::uint64_t>(got) != stat.comp_size) return std::nullopt;

  const auto size = static_cast<std::size_t>(stat.size);
  std::size_t used_in = 0;
  std::size_t produced = 0;
  const libdeflate_result result = libdeflate_deflate_decompress_ex(
      decompressor, compressed, compressed_size, out, size, &used_in, &produced);
  if (result != LIBDEFLATE_SUCCESS || used_in != compressed_size || produced != size ||
      libdeflate_crc32(0, out, size) != stat.crc) {
    return std::nullopt;
  }
  package.inflated_bytes += stat.size;
  return size;
}

bool stream_zip_part(const ZipPackage& package, std::string_view name, const ZipBufferFn& buffer,
                     const ZipChunkFn& chunk) {
  const std::string owned(name);
  zip_t* archive = package.archive.get();
  const zip_int64_t index = zip_name_locate(archive, owned.c_str(), 0);
  if (index < 0) return false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return false;
  if ((stat.valid & ZIP_STAT_SIZE) != 0 && stat.size > zip_part_cap_bytes) return false;
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
    return false;
  }
  const std::uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;

  PartFile part{zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)};
  if (part.file == nullptr) return false;
  // The header's sizes are not trusted: the count of bytes actually inflated is what is checked.
  std::uint64_t inflated = 0;
  for (;;) {
    if (package.stop.stop_requested()) return false;
    char* target = buffer(zip_chunk_bytes);
    if (target == nullptr) return false;
    const zip_int64_t got = zip_fread(part.file, target, zip_chunk_bytes);
    if (got < 0) return false;
    inflated += static_cast<std::uint64_t>(got);
    package.inflated_bytes += static_cast<std::uint64_t>(got);
    if (inflated > zip_part_cap_bytes || package.inflated_bytes > zip_package_cap_bytes) {
      return false;
    }
    if (inflated > zip_ratio_floor_bytes && inflated / zip_ratio_cap > compressed) return false;
    const bool last = got == 0;
    if (!chunk(static_cast<std::size_t>(got), last)) return false;
    if (last) return true;
  }
}

}  // namespace chazhao
