#pragma once

#include <cstddef>
#include <span>
#include <vector>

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
// Files of two megabytes or more are cut at record boundaries into parts of a megabyte or
// more, four per thread, which one thread per core (up to eight) read at once; the result is
// the same as of one.
bool read_writer_layout(LoadedIndex& index, IndexRead what = IndexRead::whole);

// The same with later parts beginning where readers find their places from each of
// `later_readers_from` on (rising; none at or beyond the end of the bytes), whatever the size:
// for tests, which also learn how many parts read by helpers were joined. A part goes to the
// first to come: a helper thread, or the first reader on reaching it; for tests that count
// joins, only to helpers. At most `helpers` helper threads, each reading part after part.
enum class PartsRead { first_come, by_helpers };
struct PartedRead {
  bool read = false;
  std::size_t joined = 0;
};
PartedRead read_writer_layout(LoadedIndex& index, std::span<const std::size_t> later_readers_from,
                              IndexRead what = IndexRead::whole,
                              PartsRead parts_read = PartsRead::first_come,
                              std::size_t helpers = 7);
PartedRead read_writer_layout(LoadedIndex& index, std::size_t second_reader_from,
                              IndexRead what = IndexRead::whole);

// Every name's TextRef in the order of their numbers, wherever the readers left them: what
// two readers of one stream must agree on, with the slots.
std::vector<TextRef> names_in_order(const LoadedIndex& index);
std::vector<RecordSlots> slots_in_order(const LoadedIndex& index);

}  // namespace chazhao
