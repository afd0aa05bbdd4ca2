#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_reading.h"

namespace chazhao {

// Where the bytes of one read of an index come from (a file, or bytes already in memory), and
// how the read goes. Another program may change the file meanwhile: every reader looks only
// at bytes it read into memory of its own, so whatever it checked stays as it checked it.
// The file is cut into regions, one for each reader of a stretch.
struct IndexLoading {
  const OpenedFile* file = nullptr;  // or, for bytes already in memory:
  std::string_view memory;
  std::size_t size = 0;
  std::size_t region_count = 1;
  std::size_t region_bytes = 0;
  // Set once the file gave fewer bytes than it had when opened (cut short meanwhile) or a
  // read failed: no reader may then trust what it met.
  std::atomic<bool> failed{false};
  // Set once the outcome is known to need no more bytes: readers stop reading then.
  std::atomic<bool> given_up{false};
  // Every byte any reader read from the source, counted as often as it was read.
  std::atomic<std::uint64_t> bytes_read{0};
  // The whole file, for the general reader, read from the start as far as it has come.
  ReservedBytes reserved;
  std::size_t loaded = 0;

  const unsigned char* data() const {
    return reinterpret_cast<const unsigned char*>(reserved.data);
  }
};

// Where `loading` reads from, cut into up to `regions` regions (at least one); false when the
// file's size does not fit in memory's addresses.
bool start_loading(IndexLoading& loading, const OpenedFile& file, std::size_t regions);
void start_loading(IndexLoading& loading, std::string_view memory, std::size_t regions);

inline std::size_t region_start(const IndexLoading& loading, std::size_t region) {
  return region * loading.region_bytes;
}

// Reads bytes [from, from + length) of the source into `into`; false (and `failed` set) when
// the source could not give them all.
bool read_source(IndexLoading& loading, char* into, std::size_t from, std::size_t length);

// For the general reader, which alone reads the whole file into one piece of memory: makes
// bytes [0, end) readable at data() (end at most the size), reading what is missing; false
// when the file could not give them or the reading was given up. Throws std::bad_alloc when
// the memory for the file's size cannot be had.
bool load_until(IndexLoading& loading, std::size_t end);

}  // namespace chazhao
