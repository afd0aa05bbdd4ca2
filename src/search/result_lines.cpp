#include "search/result_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chazhao {

namespace {

constexpr std::size_t first_bytes = std::size_t{16} << 10;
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
