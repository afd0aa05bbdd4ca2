#include "search/result_lines.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace chazhao {

namespace {

constexpr std::size_t first_bytes = std::size_t{256} << 10;
constexpr std::size_t block_bytes = std::size_t{16} << 20;

}  // namespace

void ResultLines::add(std::string_view dirpath, std::string_view name) {
  ++count;
  const std::size_t line = dirpath.size() + 1 + name.size() + 1;
  if (blocks.empty() && first.size() + line <= first_bytes) {
    // Appended, not resized and then filled: a resize clears the bytes it adds first.
    first.append(dirpath);
    first += '/';
    first.append(name);
    first += '\n';
    return;
  }
  if (blocks.empty() || blocks.back().bytes.size - blocks.back().used < line) {
    auto reserved = reserve_bytes(std::max(block_bytes, line));
    if (!reserved || !commit_bytes(*reserved, 0, reserved->size)) throw std::bad_alloc();
    blocks.push_back({std::move(*reserved), 0});
  }
  Block& block = blocks.back();
  char* at = block.bytes.data + block.used;
  block.used += line;
  std::memcpy(at, dirpath.data(), dirpath.size());
  at[dirpath.size()] = '/';
  std::memcpy(at + dirpath.size() + 1, name.data(), name.size());
  at[line - 1] = '\n';
}

std::size_t ResultLines::size() const {
  std::size_t bytes = first.size();
  for (const Block& block : blocks) bytes += block.used;
  return bytes;
}

}  // namespace chazhao
