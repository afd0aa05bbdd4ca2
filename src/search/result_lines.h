#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reading.h"

namespace chazhao {

// The result lines one stretch of a scan finds, held until the whole index is known to be one:
// "dirpath/name" and a line break each, in blocks that are never moved. Past the first small
// one the blocks are large and laid on large pages: a million results then cost a few page
// faults instead of tens of thousands, which on a virtual machine took longer than the scan.
struct ResultLines {
  struct Block {
    ReservedBytes bytes;
    std::size_t used = 0;
  };
  std::string first;  // the first lines, on the heap: most scans find few
  std::vector<Block> blocks;
  std::size_t count = 0;

  void add(std::string_view dirpath, std::string_view name);
  std::size_t size() const;  // bytes, all told
  // The lines in order, in pieces that each end with a line break.
  template <typename Put>
  void for_each_piece(Put put) const {
    if (!first.empty()) put(std::string_view(first));
    for (const Block& block : blocks) {
      if (block.used > 0) put(std::string_view(block.bytes.data, block.used));
    }
  }
};

}  // namespace chazhao
