#include "search/result_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chazhao {

namespace {

// A page of the heap for a stretch's first lines: a scan of few hits never touches the store,
// and one of many hits fills the store's large pages rather than fresh small pages of every
// stretch (with 16 KiB here, a search of 8,557 hits took 740 page faults instead of 211, and
// 1.2 times as long).
constexpr std::size_t first_bytes = std::size_t{2} << 10;
constexpr std::size_t piece_bytes = std::size_t{32} << 10;
constexpr std::size_t block_bytes = std::size_t{32} << 20;

}  // namespace

char* LineStore::take(std::size_t bytes) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (blocks_.empty() || blocks_.back().size - used_ < bytes) {
    auto reserved = reserve_bytes(std::max(block_bytes, bytes));
    if (!reserved || !commit_bytes(*reserved, 0, reserved->size)) throw std::bad_alloc();
    blocks_.push_back(std::move(*reserved));
    used_ = 0;
  }
  char* const piece = blocks_.back().data + used_;
  used_ += bytes;
  return piece;
}

void ResultLines::add(std::string_view dirpath, std::string_view name) {
  ++count;
  const std::size_t line = dirpath.size() + 1 + name.size() + 1;
  if (pieces.empty() && first.size() + line <= first_bytes) {
    // Room for all the first lines at once: grown step by step, every step copied them again.
    if (first.empty()) first.reserve(first_bytes);
    // Appended, not resized and then filled: a resize clears the bytes it adds first.
    first.append(dirpath);
    first += '/';
    first.append(name);
    first += '\n';
    return;
  }
  if (pieces.empty() || pieces.back().room - pieces.back().used < line) {
    const std::size_t room = std::max(piece_bytes, line);
    pieces.push_back({store->take(room), 0, room});
  }
  Piece& piece = pieces.back();
  char* at = piece.data + piece.used;
  piece.used += line;
  std::memcpy(at, dirpath.data(), dirpath.size());
  at[dirpath.size()] = '/';
  std::memcpy(at + dirpath.size() + 1, name.data(), name.size());
  at[line - 1] = '\n';
}

std::size_t ResultLines::size() const {
  std::size_t bytes = first.size();
  for (const Piece& piece : pieces) bytes += piece.used;
  return bytes;
}

}  // namespace chazhao
