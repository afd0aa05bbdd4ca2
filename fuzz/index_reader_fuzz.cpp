// Feeds arbitrary bytes to the pass over an index. Cut into one stretch or three,
// it must give the general reader's verdict and, for an index, its records; and writing the
// records again must give a stream that reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "support/index_records.h"

namespace {

chazhao::testing::PassRecords read(std::string_view bytes, const chazhao::PassShape& shape) {
  return chazhao::testing::read_records_of_bytes(bytes, shape);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto general = read(bytes, {.general_only = true});
  for (const std::size_t stretches : {1, 3}) {
    const auto cut = read(bytes, {.stretches = stretches});
    if (cut.fault != general.fault) std::abort();
    if (cut.records.size() != general.records.size()) std::abort();
    for (std::size_t i = 0; i < cut.records.size(); ++i) {
      const auto& a = cut.records[i];
      const auto& b = general.records[i];
      if (a.dirpath != b.dirpath || a.dirnames != b.dirnames || a.filenames != b.filenames)
        std::abort();
    }
  }
  if (general.fault != chazhao::IndexFault::none) return 0;
  const std::string again = chazhao::encode_index(general.records);
  const auto reread = read(again, {});
  if (reread.fault != chazhao::IndexFault::none || reread.by_general_reader) std::abort();
  if (reread.records.size() != general.records.size()) std::abort();
  for (std::size_t i = 0; i < reread.records.size(); ++i) {
    const auto& a = reread.records[i];
    const auto& b = general.records[i];
    if (a.dirpath != b.dirpath || a.dirnames != b.dirnames || a.filenames != b.filenames)
      std::abort();
  }
  return 0;
}
