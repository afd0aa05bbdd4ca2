#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace chazhao {

// What tells one state of a file from another: its size, when its content and when its
// entry last changed, and which file it is. A program that writes to the file changes the
// times (to the system clock's tick, so two writes within one tick may look alike).
struct FileState {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
  std::int64_t changed = 0;
  std::uint64_t device = 0;  // the volume
  std::uint64_t identity = 0;

  bool operator==(const FileState&) const = default;
};

// A regular file opened for reading by position, from any thread at once. Another program may
// change or cut it short meanwhile: what a read returns is then whatever the file held at that
// moment, and a read past its end returns fewer bytes.
struct OpenedFile {
  std::intptr_t handle = -1;
  std::uint64_t size = 0;  // when opened
  FileState state;         // when opened

  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  OpenedFile(OpenedFile&& other) noexcept;
  OpenedFile& operator=(OpenedFile&& other) noexcept;
  ~OpenedFile();
};

// nullopt when `file` is missing, is not a regular file, or cannot be opened. The file can be
// renamed over, replaced or removed while it is open.
std::optional<OpenedFile> open_for_reading(const std::filesystem::path& file);

// The state of the file now; nullopt when the system cannot tell.
std::optional<FileState> state_of(const OpenedFile& file);

// Reads up to `length` bytes from `offset` into `into`: how many were read (fewer only at the
// end of the file), or -1 when reading failed.
std::int64_t read_at(const OpenedFile& file, char* into, std::uint64_t offset, std::size_t length);

// Address space for `size` bytes of our own, backed by memory only where it is written to
// (a file read into it costs the memory of what was read, not of its size), and laid on
// large pages where the system has them.
struct ReservedBytes {
  char* data = nullptr;
  std::size_t size = 0;

  ReservedBytes() = default;
  ReservedBytes(const ReservedBytes&) = delete;
  ReservedBytes& operator=(const ReservedBytes&) = delete;
  ReservedBytes(ReservedBytes&& other) noexcept;
  ReservedBytes& operator=(ReservedBytes&& other) noexcept;
  ~ReservedBytes();
};

// nullopt when the address space cannot be had.
std::optional<ReservedBytes> reserve_bytes(std::size_t size);
// Makes [offset, offset + length) of `bytes` writable; false when memory runs out.
bool commit_bytes(ReservedBytes& bytes, std::size_t offset, std::size_t length);

}  // namespace chazhao
