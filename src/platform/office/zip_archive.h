#pragma once

// The zip container of an office file, read-only: its central directory, and where the
// compressed bytes of each entry lie. Every offset, length and count comes from the file and is
// checked against its size before it is used; what does not add up refuses the archive, or
// the entry when only the entry is concerned.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/file_reading.h"

namespace chazhao {

inline constexpr std::uint16_t zip_method_stored = 0;
inline constexpr std::uint16_t zip_method_deflated = 8;
inline constexpr std::uint16_t zip_flag_encrypted = 1u << 0;
inline constexpr std::uint16_t zip_flag_data_descriptor = 1u << 3;

// A central directory larger than this refuses the archive: read from a file, it is held in
// memory whole. An office file has a few hundred bytes of it a part; a workbook of 100000 sheets
// needs about 10 MiB.
inline constexpr std::uint64_t zip_directory_cap_bytes = 64ull << 20;

// One entry as the central directory gives it, zip64 sizes and offset already applied.
struct ZipEntry {
  // The part name it stands for: as stored, or with a writer's backslashes read as slashes
  // (then it lies in the archive's `renamed`; see open_zip_archive).
  std::string_view name;
  std::string_view stored_name;  // into the archive's directory bytes, as its local header has it
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
};

struct ZipArchive {
  // The whole file when it is held in memory; else it is read at the offsets needed from `file`.
  std::span<const char> bytes;
  std::optional<OpenedFile> file;
  std::uint64_t size = 0;
  // Where the central directory starts: every entry's header and data lie before it.
  std::uint64_t directory_offset = 0;
  // The central directory read from `file`, which the names point into.
  std::unique_ptr<char[]> directory;
  // The names of the entries stored with backslashes, with slashes instead.
  std::unique_ptr<char[]> renamed;
  // Sorted by name without regard to ASCII case, then by its bytes; no name is there twice.
  std::vector<ZipEntry> entries;
};

// nullopt unless the bytes end in a consistent central directory (its end record, zip64 or
// not, within the file, its entries filling it exactly, each name once); no bytes at all are
// an archive of no entries. A name stored with backslashes (`xl\workbook.xml`, as some writers
// do) stands for the same name with slashes, unless another entry is stored under that name
// or an entry before it in the directory already stands for it. The bytes must outlive the archive.
std::optional<ZipArchive> open_zip_archive(std::span<const char> bytes);
// The same, reading the file at the offsets needed.
std::optional<ZipArchive> open_zip_archive(OpenedFile file);

// The entry of that part name. Part names are equal whatever their ASCII case: an entry of
// exactly that name comes first, else the first whose name differs only in case. nullptr
// when none has it.
const ZipEntry* find_zip_entry(const ZipArchive& archive, std::string_view name);

// The entry's compressed bytes, [offset, offset + size) of the file.
struct ZipDataRange {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Where the entry's compressed bytes lie once its local header is read and agrees with the
// central directory (name and method; sizes and CRC unless a data descriptor follows the data).
// nullopt for an encrypted entry, one neither stored nor deflated, or one whose header or
// bytes do not lie whole before the central directory.
std::optional<ZipDataRange> zip_entry_data(const ZipArchive& archive, const ZipEntry& entry);

// Copies [offset, offset + length) of the file into `into`; false unless all of it was read.
bool read_zip_bytes(const ZipArchive& archive, std::uint64_t offset, char* into,
                    std::size_t length);

// The same bytes where the archive holds them in memory; nullptr when it reads a file, or
// when the range passes the end.
const char* zip_bytes_in_memory(const ZipArchive& archive, std::uint64_t offset,
                                std::uint64_t length);

}  // namespace chazhao
