#pragma once

#include "index/index_file.h"

namespace chazhao {

// The two readers behind parse_index. Both take `index` with its bytes set and, on success,
// fill its names and slots; what they lay out for one stream is the same.

// Any stream the codes allow, run as the stack machine the format defines. False for every
// malformed stream; the _or_fault form says which rule it broke (IndexFault::none when read).
IndexFault read_any_layout_or_fault(LoadedIndex& index);
inline bool read_any_layout(LoadedIndex& index) {
  return read_any_layout_or_fault(index) == IndexFault::none;
}

// Only the layout this program's writer produces (records appended to the index list one by
// one or in runs, each record a text and two fresh lists of texts), in one pass without a
// stack. False for anything else, malformed or not, which then goes to read_any_layout; so
// this reader settles no verdict of its own and cannot change what a stream means.
// Files of a few megabytes or more are read by two threads, the second from a record
// boundary near the middle; the result is the same as of one.
bool read_writer_layout(LoadedIndex& index);

// The same with the second thread looking for its place from `second_reader_from` on (none
// at or beyond the end of the bytes), whatever the size: for tests, which also learn whether
// the second thread's tables were used.
struct TwoReaderRead {
  bool read = false;
  bool joined = false;
};
TwoReaderRead read_writer_layout(LoadedIndex& index, std::size_t second_reader_from);

}  // namespace chazhao
