// Feeds arbitrary bytes to the index reader. Whatever it accepts must be a well-formed index
// whose texts lie inside the input, and writing it again must give a stream it accepts too.
// Whatever the writer-layout reader takes, the general reader must take and read the same;
// and it must read the same with a second thread starting halfway as with one. A refused stream
// carries the general reader's reason whichever reader tried it first, and only a refused one
// carries a reason.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "index/index_file.h"
#include "index/index_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> bytes(reinterpret_cast<const char*>(data),
                          reinterpret_cast<const char*>(data) + size);
  chazhao::IndexFault general_fault = chazhao::IndexFault::none;
  {
    chazhao::LoadedIndex fast;
    fast.bytes = chazhao::file_bytes_of(bytes);
    chazhao::LoadedIndex general;
    general.bytes = fast.bytes;
    general_fault = chazhao::read_any_layout_or_fault(general);
    if (chazhao::read_writer_layout(fast)) {
      if (general_fault != chazhao::IndexFault::none) std::abort();
      if (fast.record_count() != general.record_count() ||
          chazhao::names_in_order(fast) != chazhao::names_in_order(general))
        std::abort();
      if (chazhao::slots_in_order(fast) != chazhao::slots_in_order(general)) std::abort();
    }
  }
  {
    chazhao::LoadedIndex one;
    one.bytes = chazhao::file_bytes_of(bytes);
    chazhao::LoadedIndex two;
    two.bytes = one.bytes;
    const bool read_by_one = chazhao::read_writer_layout(one, static_cast<std::size_t>(-1)).read;
    if (chazhao::read_writer_layout(two, size / 2).read != read_by_one) std::abort();
    if (chazhao::names_in_order(one) != chazhao::names_in_order(two) ||
        chazhao::slots_in_order(one) != chazhao::slots_in_order(two))
      std::abort();
    // Four threads: each later one hands over to the next.
    chazhao::LoadedIndex four;
    four.bytes = one.bytes;
    const std::size_t quarters[] = {size / 4, size / 2, size / 4 * 3};
    if (chazhao::read_writer_layout(four, quarters).read != read_by_one) std::abort();
    if (chazhao::names_in_order(one) != chazhao::names_in_order(four) ||
        chazhao::slots_in_order(one) != chazhao::slots_in_order(four))
      std::abort();
  }
  const auto parse = chazhao::parse_index_or_fault(chazhao::file_bytes_of(std::move(bytes)));
  if (parse.fault != general_fault ||
      parse.index.has_value() != (parse.fault == chazhao::IndexFault::none))
    std::abort();
  const auto& index = parse.index;
  if (!index) return 0;

  const char* begin = index->bytes.data();
  const char* end = begin + index->bytes.size();
  const auto inside = [&](std::string_view text) {
    return text.empty() || (text.data() >= begin && text.data() + text.size() <= end);
  };
  std::vector<chazhao::DirectoryRecord> records;
  for (const auto& view : index->records()) {
    if (!inside(view.dirpath)) std::abort();
    auto& record = records.emplace_back();
    record.dirpath = view.dirpath;
    for (auto name : view.dirnames) {
      if (!inside(name)) std::abort();
      record.dirnames.emplace_back(name);
    }
    for (auto name : view.filenames) {
      if (!inside(name)) std::abort();
      record.filenames.emplace_back(name);
    }
  }
  const std::string again = chazhao::encode_index(records);
  const auto reread = chazhao::parse_index(std::vector<char>(again.begin(), again.end()));
  if (!reread || reread->record_count() != records.size()) std::abort();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto view = reread->record(i);
    if (view.dirpath != records[i].dirpath || view.dirnames.size() != records[i].dirnames.size() ||
        view.filenames.size() != records[i].filenames.size())
      std::abort();
    for (std::size_t k = 0; k < view.dirnames.size(); ++k)
      if (view.dirnames[k] != records[i].dirnames[k]) std::abort();
    for (std::size_t k = 0; k < view.filenames.size(); ++k)
      if (view.filenames[k] != records[i].filenames[k]) std::abort();
  }
  return 0;
}
