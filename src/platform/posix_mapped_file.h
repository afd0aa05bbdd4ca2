#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

namespace chazhao {

// A whole file mapped read-only: the reader then uses the pages of the page cache as they
// are, instead of copying them into fresh memory that the kernel must first clear (on this
// kind of machine that clearing cost more than reading the index itself).
//
// Touching a page of a mapped file that another program has meanwhile cut short raises
// SIGBUS, which would end the program. While a mapping lives, a handler lays zero pages over
// the whole of it instead and marks it cut short: the reader then meets zeros where the file
// was, and the owner of the bytes learns that they are no longer the file's.
struct MappedFile {
  std::shared_ptr<const char> owner;  // unmaps when the last copy goes
  // Set once the file was cut short under the mapping; lives as long as `owner`.
  const std::atomic<bool>* cut_short = nullptr;
};

// The first `size` bytes of the open file `fd` (size > 0), mapped and read in; nullopt when
// it cannot be mapped, and the caller then reads it otherwise.
std::optional<MappedFile> map_file_read_only(int fd, std::size_t size);

}  // namespace chazhao
