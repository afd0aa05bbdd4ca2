#include "index/index_loading.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chazhao {

namespace {

// Pieces of this size keep a reader close behind its reading; the first piece of the file is
// smaller, so that a file whose first bytes are no index costs about those bytes.
constexpr std::size_t piece_bytes = std::size_t{256} << 10;
constexpr std::size_t first_piece_bytes = std::size_t{64} << 10;
constexpr std::size_t large_page = std::size_t{2} << 20;

bool lay_out(IndexLoading& loading, std::size_t regions) {
  auto reserved = reserve_bytes(loading.size);
  // No room for the file's bytes: memory has run out, as for any allocation.
  if (!reserved) throw std::bad_alloc();
  loading.reserved = std::move(*reserved);
  regions = std::max<std::size_t>(regions, 1);
  std::size_t per_region = std::max<std::size_t>(1, (loading.size + regions - 1) / regions);
  // Each reader then lays its own large pages.
  if (per_region >= large_page)
    per_region = (per_region + large_page - 1) / large_page * large_page;
  loading.region_count = std::max<std::size_t>(1, (loading.size + per_region - 1) / per_region);
  loading.regions = std::make_unique<IndexLoading::Region[]>(loading.region_count);
  for (std::size_t i = 0; i < loading.region_count; ++i) {
    IndexLoading::Region& region = loading.regions[i];
    region.start = i * per_region;
    region.end = std::min(loading.size, region.start + per_region);
    region.loaded.store(region.start, std::memory_order_relaxed);
  }
  return true;
}

// Reads the next piece of `region`, reaching at least `wanted`; false when the file could not
// give it. Called with the region's lock held.
bool load_piece(IndexLoading& loading, IndexLoading::Region& region, std::size_t wanted) {
  const std::size_t from = region.loaded.load(std::memory_order_relaxed);
  const std::size_t piece = from == 0 ? first_piece_bytes : piece_bytes;
  const std::size_t to = std::min(region.end, std::max(wanted, from + piece));
  if (!commit_bytes(loading.reserved, from, to - from)) return false;
  char* into = loading.reserved.data + from;
  if (loading.file != nullptr) {
    const std::int64_t got = read_at(*loading.file, into, from, to - from);
    if (got < 0 || static_cast<std::size_t>(got) != to - from) return false;
  } else {
    std::memcpy(into, loading.memory.data() + from, to - from);
  }
  region.loaded.store(to, std::memory_order_release);
  return true;
}

}  // namespace

bool start_loading(IndexLoading& loading, const OpenedFile& file, std::size_t regions) {
  loading.file = &file;
  loading.size = static_cast<std::size_t>(file.size);
  if (loading.size != file.size) return false;
  return lay_out(loading, regions);
}

bool start_loading(IndexLoading& loading, std::string_view memory, std::size_t regions) {
  loading.memory = memory;
  loading.size = memory.size();
  return lay_out(loading, regions);
}

std::size_t load_until(IndexLoading& loading, std::size_t from, std::size_t end) {
  if (loading.size == 0 || from >= loading.size) return 0;
  const std::size_t per_region = loading.regions[0].end - loading.regions[0].start;
  std::size_t r = from / per_region;
  std::size_t reached = from;
  for (; r < loading.region_count; ++r) {
    IndexLoading::Region& region = loading.regions[r];
    std::size_t loaded = region.loaded.load(std::memory_order_acquire);
    if (loaded < std::min(end, region.end)) {
      if (loading.given_up.load(std::memory_order_relaxed) ||
          loading.failed.load(std::memory_order_relaxed))
        return 0;
      const std::lock_guard<std::mutex> hold(region.lock);
      while ((loaded = region.loaded.load(std::memory_order_relaxed)) < std::min(end, region.end)) {
        if (!load_piece(loading, region, std::min(end, region.end))) {
          loading.failed.store(true);
          return 0;
        }
      }
    }
    reached = loaded;
    if (loaded < region.end || reached >= end) break;
  }
  return reached >= end ? reached : 0;
}

}  // namespace chazhao
