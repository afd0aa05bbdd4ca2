/*
 * Lets callers with plain DirectoryRecord values use the index code that works on packed records.
 * Each function packs its input, hands it to the packed function of the same name and, where
 * records come back, unpacks them. Order and byte format are thus decided in one place, and these
 * helpers cannot drift from it.
 */
#include "support/records/directory_records.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "index/index_file.h"

namespace chazhao {

bool record_less(const DirectoryRecord& a, const DirectoryRecord& b) {
  const DirectoryRecord pair[] = {a, b};
  // Both records are packed so that the packed overload compares them; the call below picks it by
  // argument type and does not recurse.
  const PackedRecords packed = pack(pair);
  return chazhao::record_less(packed.records[0], packed.records[1]);
}

void sort_records(std::vector<DirectoryRecord>& records) {
  PackedRecords packed = pack(records);
  sort_records(packed);
  // The caller's vector is replaced by fresh copies, so references to its former elements do not
  // survive the sort.
  records = unpack(packed);
}

PackedRecords pack(std::span<const DirectoryRecord> records) {
  PackedRecords packed;
  packed.records.reserve(records.size());
  std::string_view ignored;
  for (const auto& record : records) {
    // The size is summed before anything is written, because add_record takes it up front. It must
    // cover exactly the texts packed below: the path and every name.
    std::size_t bytes = packed_size(record.dirpath);
    for (const auto& name : record.dirnames) bytes += packed_size(name);
    for (const auto& name : record.filenames) bytes += packed_size(name);
    char* at = add_record(packed, bytes, static_cast<std::uint32_t>(record.dirnames.size()),
                          static_cast<std::uint32_t>(record.filenames.size()));
    // Each pack_text returns where the next text goes, so the order here is the layout: path,
    // folder names, file names.
    at = pack_text(at, record.dirpath, ignored);
    for (const auto& name : record.dirnames) at = pack_text(at, name, ignored);
    for (const auto& name : record.filenames) at = pack_text(at, name, ignored);
  }
  return packed;
}

std::vector<DirectoryRecord> unpack(const PackedRecords& packed) {
  std::vector<DirectoryRecord> records;
  records.reserve(packed.records.size());
  for (const auto& record : packed.records) {
    const PackedRecordView v = view(record);
    // The views are copied into strings of their own, so the result does not depend on the packed
    // records staying alive.
    records.push_back({std::string(v.dirpath),
                       {v.dirnames.begin(), v.dirnames.end()},
                       {v.filenames.begin(), v.filenames.end()}});
  }
  return records;
}

std::string encode_index(std::span<const DirectoryRecord> records) {
  std::string stream;
  encode_index(pack(records), [&](std::string_view piece) {
    stream.append(piece);
    return true;
  });
  return stream;
}

bool write_index(std::span<const DirectoryRecord> records, const std::filesystem::path& file) {
  return write_index(pack(records), file);
}

}  // namespace chazhao
