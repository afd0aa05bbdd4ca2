#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/file_reading.h"

namespace chazhao {

// The bytes of one read of an index, each read once from the file into memory of our own, as
// the readers come to them. Another program may change the file meanwhile: every reader looks
// only at these bytes, so whatever it checked stays as it checked it. The file is cut into one
// region per reader; a region is read piece by piece under its own lock, by whichever reader
// first needs the piece.
struct IndexLoading {
  struct Region {
    std::size_t start = 0;
    std::size_t end = 0;
    std::atomic<std::size_t> loaded{0};  // bytes [start, loaded) are in memory
    std::mutex lock;
  };

  const OpenedFile* file = nullptr;  // or, for bytes already in memory:
  std::string_view memory;
  std::size_t size = 0;
  ReservedBytes reserved;
  std::unique_ptr<Region[]> regions;
  std::size_t region_count = 0;
  // Set once the file gave fewer bytes than it had when opened (cut short meanwhile) or a
  // read failed: no reader may then trust what it met.
  std::atomic<bool> failed{false};
  // Set once the outcome is known to need no more bytes: readers stop loading then.
  std::atomic<bool> given_up{false};

  const unsigned char* data() const {
    return reinterpret_cast<const unsigned char*>(reserved.data);
  }
};

// Where `loading` reads from, and into how many regions it cuts the bytes (at least one; each
// region of two large pages or more starts on a large-page boundary). False when the file's
// size does not fit in memory's addresses; throws std::bad_alloc when they cannot be had.
bool start_loading(IndexLoading& loading, const OpenedFile& file, std::size_t regions);
bool start_loading(IndexLoading& loading, std::string_view memory, std::size_t regions);

// Makes bytes [from, end) readable (end at most the size), reading what is missing; returns how
// far from `from` on the bytes are readable without a gap (at least `end`), or 0 when the file
// could not give them or the reading was given up.
std::size_t load_until(IndexLoading& loading, std::size_t from, std::size_t end);

}  // namespace chazhao
