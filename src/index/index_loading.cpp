/*
 * Sets the source of an index's bytes, a file or memory, and reads from it. A start_loading call
 * comes first, since it fixes the source, the size and the regions. read_source then copies any
 * stretch into the caller's buffer, while load_until uses it to grow one unbroken prefix in
 * `reserved`.
 */
#include "index/index_loading.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chazhao {

namespace {

// The general reader reads in pieces of this size as it goes; the first is smaller, so that a
// file whose first bytes are no index costs about those bytes.
constexpr std::size_t piece_bytes = std::size_t{1} << 20;
constexpr std::size_t first_piece_bytes = std::size_t{64} << 10;

void cut_into_regions(IndexLoading& loading, std::size_t regions) {
  regions = std::max<std::size_t>(regions, 1);
  // Rounded up, so the regions cover the whole source but may be fewer than asked: 5 bytes in 4
  // regions gives 2 bytes each, hence 3 regions. An empty source gets one region.
  loading.region_bytes = std::max<std::size_t>(1, (loading.size + regions - 1) / regions);
  loading.region_count =
      std::max<std::size_t>(1, (loading.size + loading.region_bytes - 1) / loading.region_bytes);
}

}  // namespace

bool start_loading(IndexLoading& loading, const OpenedFile& file, std::size_t regions) {
  loading.file = &file;
  loading.size = static_cast<std::size_t>(file.size);
  if (loading.size != file.size) return false;
  cut_into_regions(loading, regions);
  return true;
}

void start_loading(IndexLoading& loading, std::string_view memory, std::size_t regions) {
  loading.memory = memory;
  loading.size = memory.size();
  cut_into_regions(loading, regions);
}

bool read_source(IndexLoading& loading, char* into, std::size_t from, std::size_t length) {
  if (length == 0) return true;
  loading.bytes_read.fetch_add(length, std::memory_order_relaxed);
  if (loading.file == nullptr) {
    std::memcpy(into, loading.memory.data() + from, length);
    return true;
  }
  const std::int64_t got = read_at(*loading.file, into, from, length);
  if (got < 0 || static_cast<std::size_t>(got) != length) {
    loading.failed.store(true);
    return false;
  }
  return true;
}

bool load_until(IndexLoading& loading, std::size_t end) {
  // Bytes already loaded stay usable even after a later read has failed.
  if (end <= loading.loaded) return true;
  if (end > loading.size || loading.failed.load()) return false;
  // Reserved once at full size, so data() stays put as more pieces are committed and texts
  // pointing into it remain valid.
  if (loading.reserved.data == nullptr) {
    auto reserved = reserve_bytes(loading.size);
    // No room for the file's bytes: memory has run out, as for any allocation.
    if (!reserved) throw std::bad_alloc();
    loading.reserved = std::move(*reserved);
  }
  while (loading.loaded < end) {
    const std::size_t piece = loading.loaded == 0 ? first_piece_bytes : piece_bytes;
    // Reads ahead by at least a piece, capped at the size: with nothing loaded, asking for 9 bytes
    // of a large file loads 65536.
    const std::size_t to = std::min(loading.size, std::max(end, loading.loaded + piece));
    if (!commit_bytes(loading.reserved, loading.loaded, to - loading.loaded))
      throw std::bad_alloc();
    if (!read_source(loading, loading.reserved.data + loading.loaded, loading.loaded,
                     to - loading.loaded)) {
      return false;
    }
    // Moved only after a full read, so everything below `loaded` really came from the source.
    loading.loaded = to;
  }
  return true;
}

}  // namespace chazhao
