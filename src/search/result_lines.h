#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reading.h"

namespace chazhao {

// Memory for the result lines of every stretch of one scan, handed out in pieces, from any
// thread. The pieces come one after another out of large blocks laid on large pages: fresh
// memory costs a fault per page as it is first written, which on a virtual machine took far
// longer than writing it, so the stretches' lines share pages instead of each filling blocks
// of its own.
class LineStore {
 public:
  // Room for `bytes`, never moved; throws std::bad_alloc when memory runs out.
  char* take(std::size_t bytes);

 private:
  std::mutex lock_;
  std::vector<ReservedBytes> blocks_;
  std::size_t used_ = 0;  // of the last block
};

// The result lines one stretch of a scan finds, held until the whole index is known to be one:
// "dirpath/name" and a line break each. The first few are kept on the heap, since most scans
// find few; past them, in pieces of the scan's LineStore.
struct ResultLines {
  struct Piece {
    char* data;
    std::size_t used;
    std::size_t room;
  };
  LineStore* store = nullptr;
  std::string first;
  std::vector<Piece> pieces;
  std::size_t count = 0;

  void add(std::string_view dirpath, std::string_view name);
  std::size_t size() const;  // bytes, all told
  // The lines in order, in pieces that each end with a line break.
  template <typename Put>
  void for_each_piece(Put put) const {
    if (!first.empty()) put(std::string_view(first));
    for (const Piece& piece : pieces) {
      if (piece.used > 0) put(std::string_view(piece.data, piece.used));
    }
  }
};

}  // namespace chazhao
