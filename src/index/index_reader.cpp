#include <optional>
#include <utility>
#include <vector>

#include "index/index_file.h"
#include "index/index_parsers.h"

namespace chazhao {

IndexParse parse_index_or_fault(FileBytes bytes, IndexRead what) {
  IndexParse parse;
  LoadedIndex index;
  index.bytes = std::move(bytes);
  // The fast reader settles no refusal of its own: what it does not take, the general reader
  // reads or refuses, and says why (laying out the names too: such files are rare).
  if (!read_writer_layout(index, what)) parse.fault = read_any_layout_or_fault(index);
  // A mapped file that another program cut short while it was read: what the reader met past
  // the cut was zeros, not the file.
  if (!index.bytes.intact()) parse.fault = IndexFault::unreadable;
  if (parse.fault == IndexFault::none) parse.index = std::move(index);
  return parse;
}

std::vector<TextRef> names_in_order(const LoadedIndex& index) {
  std::vector<TextRef> names;
  names.reserve(static_cast<std::size_t>(index.name_count()));
  for (const IndexPart& part : index.parts)
    names.insert(names.end(), part.names.begin(), part.names.end());
  return names;
}

std::vector<RecordSlots> slots_in_order(const LoadedIndex& index) {
  std::vector<RecordSlots> slots;
  slots.reserve(index.record_count());
  for (const IndexPart& part : index.parts)
    slots.insert(slots.end(), part.slots.begin(), part.slots.end());
  return slots;
}

std::optional<LoadedIndex> parse_index(FileBytes bytes, IndexRead what) {
  return parse_index_or_fault(std::move(bytes), what).index;
}

std::optional<LoadedIndex> parse_index(std::vector<char> bytes) {
  return parse_index(file_bytes_of(std::move(bytes)));
}

IndexParse read_index_or_fault(const std::filesystem::path& file, IndexRead what) {
  auto bytes = load_whole_file(file);
  if (!bytes) return {std::nullopt, IndexFault::unreadable};
  return parse_index_or_fault(std::move(*bytes), what);
}

std::optional<LoadedIndex> read_index(const std::filesystem::path& file, IndexRead what) {
  return read_index_or_fault(file, what).index;
}

}  // namespace chazhao
