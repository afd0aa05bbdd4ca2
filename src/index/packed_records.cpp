/*
 * Packs the texts of folder records into shared blocks and reads them back in place. add_record
 * reserves the bytes, pack_text fills them, and view follows the length prefixes to find each list
 * again. A record holds only a pointer and two counts, so its texts can be found only if they were
 * packed in the agreed order. merge_into hands over blocks without copying texts, and sort_records
 * rearranges the small entries while the packed bytes stay put.
 */
#include "index/packed_records.h"

#include <algorithm>
#include <cstring>

namespace chazhao {

namespace {

// Most records fit many to a block; a record larger than this gets a block of its own.
constexpr std::size_t block_bytes = std::size_t{1} << 20;

// Must count exactly the bytes that the loop in pack_text writes, as space is reserved from it:
// 127 takes one byte, 128 takes two.
std::size_t length_size(std::size_t length) {
  std::size_t size = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++size;
  }
  return size;
}

// Seven bits a byte, lowest first, with the top bit set on all but the last: 0xAC 0x02 gives 44 +
// (2 << 7) = 300. Only a byte below 0x80 ends the loop, so `at` must stand on a packed length.
const char* read_length(const char* at, std::size_t& length) {
  length = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*at++);
    length |= std::size_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return at;
  }
}

const char* skip_texts(const char* at, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    at = read_length(at, length);
    at += length;
  }
  return at;
}

}  // namespace

std::string_view PackedTexts::iterator::operator*() const {
  std::size_t length = 0;
  const char* text = read_length(at, length);
  return {text, length};
}

PackedTexts::iterator& PackedTexts::iterator::operator++() {
  at = skip_texts(at, 1);
  --left;
  return *this;
}

const char* PackedTexts::end_bytes() const {
  return skip_texts(first, count);
}

// No offsets are stored: finding the filenames means stepping over every dirname, so the cost
// grows with their number.
PackedRecordView view(const PackedRecord& record) {
  std::size_t length = 0;
  const char* path = read_length(record.bytes, length);
  PackedRecordView result;
  result.dirpath = {path, length};
  result.dirnames = {path + length, record.dirname_count};
  result.filenames = {result.dirnames.end_bytes(), record.filename_count};
  return result;
}

std::size_t packed_size(std::string_view text) {
  return length_size(text.size()) + text.size();
}

char* pack_text(char* at, std::string_view text, std::string_view& packed) {
  std::size_t length = text.size();
  while (length >= 0x80) {
    *at++ = static_cast<char>(0x80 | (length & 0x7F));
    length >>= 7;
  }
  *at++ = static_cast<char>(length);
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  packed = {at, text.size()};
  return at + text.size();
}

char* add_record(PackedRecords& records, std::size_t bytes, std::uint32_t dirname_count,
                 std::uint32_t filename_count) {
  char* at = nullptr;
  // With this limit, starting a new shared block abandons less than a quarter of the old one.
  if (bytes > block_bytes / 4) {
    // Its own block: the block being filled keeps its free end for the small ones.
    records.blocks.push_back(std::make_unique_for_overwrite<char[]>(bytes));
    at = records.blocks.back().get();
  } else {
    if (records.free_size < bytes) {
      records.blocks.push_back(std::make_unique_for_overwrite<char[]>(block_bytes));
      records.free_begin = records.blocks.back().get();
      records.free_size = block_bytes;
    }
    at = records.free_begin;
    records.free_begin += bytes;
    records.free_size -= bytes;
  }
  records.records.push_back({at, dirname_count, filename_count});
  return at;
}

void merge_into(PackedRecords& into, PackedRecords&& from) {
  into.records.insert(into.records.end(), from.records.begin(), from.records.end());
  into.unlisted.insert(into.unlisted.end(), std::make_move_iterator(from.unlisted.begin()),
                       std::make_move_iterator(from.unlisted.end()));
  into.blocks.reserve(into.blocks.size() + from.blocks.size());
  for (auto& block : from.blocks) into.blocks.push_back(std::move(block));
  // Whichever free end is larger is kept for what comes next.
  if (from.free_size > into.free_size) {
    into.free_begin = from.free_begin;
    into.free_size = from.free_size;
  }
  // Clears the free end too, which would otherwise still point into a block `into` now owns.
  from = PackedRecords{};
}

namespace {

template <typename Texts>
bool texts_less(const Texts& a, const Texts& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

bool record_less(const PackedRecord& a, const PackedRecord& b) {
  const PackedRecordView x = view(a);
  const PackedRecordView y = view(b);
  if (const int order = x.dirpath.compare(y.dirpath); order != 0) return order < 0;
  // Each call answers only "less", so both directions are asked before the lists count as equal. A
  // list that is the beginning of another comes first.
  if (texts_less(x.dirnames, y.dirnames)) return true;
  if (texts_less(y.dirnames, x.dirnames)) return false;
  return texts_less(x.filenames, y.filenames);
}

void sort_records(PackedRecords& records) {
  std::sort(records.records.begin(), records.records.end(), record_less);
  std::sort(records.unlisted.begin(), records.unlisted.end(),
            [](const UnlistedFolder& a, const UnlistedFolder& b) { return a.path < b.path; });
}

}  // namespace chazhao
