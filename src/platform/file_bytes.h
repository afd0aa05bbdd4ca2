#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace chazhao {

// What tells one state of a file from another: the same device and file number, size, and
// modification and change times to the nanosecond.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file_number = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The bytes of one whole file, read once: the file mapped read-only where the platform can
// (no copy, and no fresh memory to clear), or copied into memory that the platform lays on
// large pages where it can (a scan of millions of names then meets few page boundaries).
// Copies share the same bytes.
struct FileBytes {
  std::shared_ptr<const char> owner;  // keeps the bytes alive; null when empty
  std::size_t length = 0;
  // The state of the file the bytes were read from, where the platform tells it.
  std::optional<FileIdentity> identity;
  // For a mapped file: set once another program cut the file short under the mapping; what
  // was lost then reads as zeros. Lives as long as `owner`.
  const std::atomic<bool>* cut_short = nullptr;

  const char* data() const { return owner.get(); }
  std::size_t size() const { return length; }
  // Whether the bytes are still those the file held when it was read.
  bool intact() const {
    return cut_short == nullptr || !cut_short->load(std::memory_order_acquire);
  }
};

// Takes over bytes already in memory.
FileBytes file_bytes_of(std::vector<char> bytes);

// The whole content of a regular file; nullopt when it is missing, is not a regular file, or
// cannot be read.
std::optional<FileBytes> load_whole_file(const std::filesystem::path& file);

// The present state of a file, where the platform tells it; nullopt otherwise.
std::optional<FileIdentity> identity_of(const std::filesystem::path& file);

}  // namespace chazhao
