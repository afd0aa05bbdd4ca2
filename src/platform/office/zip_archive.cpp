#include "platform/office/zip_archive.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/little_endian.h"

namespace chazhao {
namespace {

constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t zip64_end_signature = 0x06064b50;
constexpr std::uint32_t zip64_locator_signature = 0x07064b50;
constexpr std::uint16_t zip64_extra_id = 0x0001;

constexpr std::size_t local_header_bytes = 30;
constexpr std::size_t central_header_bytes = 46;
constexpr std::size_t end_bytes = 22;
constexpr std::size_t zip64_locator_bytes = 20;
constexpr std::size_t zip64_end_bytes = 56;
constexpr std::size_t max_comment_bytes = 0xFFFF;
constexpr int max_end_candidates = 4;

constexpr std::uint16_t saturated16 = 0xFFFF;
constexpr std::uint32_t saturated32 = 0xFFFFFFFF;

// The container's fields, little-endian.
std::uint16_t u16(const char* at) {
  return static_cast<std::uint16_t>(read_le(reinterpret_cast<const unsigned char*>(at), 2));
}

std::uint32_t u32(const char* at) {
  return static_cast<std::uint32_t>(read_le(reinterpret_cast<const unsigned char*>(at), 4));
}

std::uint64_t u64(const char* at) {
  return read_le(reinterpret_cast<const unsigned char*>(at), 8);
}

// [offset, offset + length) of the file: from memory, or read into `scratch`. nullptr when the
// range passes the end or cannot be read whole.
const char* bytes_at(const ZipArchive& archive, std::uint64_t offset, std::size_t length,
                     std::vector<char>& scratch) {
  if (offset > archive.size || length > archive.size - offset) return nullptr;
  if (const char* in_memory = zip_bytes_in_memory(archive, offset, length)) return in_memory;
  scratch.resize(length == 0 ? 1 : length);
  if (!read_zip_bytes(archive, offset, scratch.data(), length)) return nullptr;
  return scratch.data();
}

// The zip64 values of an extra field, taken in their order for the 32-bit fields that are
// saturated. An extra field cut short ends it: only a value that is needed and missing counts.
class Zip64Values {
 public:
  Zip64Values(const char* extra, std::size_t length) {
    for (std::size_t at = 0; length - at >= 4;) {
      const std::uint16_t id = u16(extra + at);
      const std::size_t size = u16(extra + at + 2);
      if (size > length - at - 4) return;
      if (id == zip64_extra_id) {
        values_ = extra + at + 4;
        left_ = size;
        found_ = true;
        return;
      }
      at += 4 + size;
    }
  }

  bool found() const { return found_; }

  // The next 8-byte value; false when the field has no more.
  bool next(std::uint64_t& value) {
    if (left_ < 8) return false;
    value = u64(values_ + taken_);
    taken_ += 8;
    left_ -= 8;
    return true;
  }

 private:
  const char* values_ = nullptr;
  std::size_t left_ = 0;
  std::size_t taken_ = 0;
  bool found_ = false;
};

struct DirectoryPlace {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// The central directory as the end record at `at` places it, zip64 or not; it must end exactly
// where the end records begin.
std::optional<DirectoryPlace> place_of_directory(const ZipArchive& archive, std::uint64_t at,
                                                 const char* end) {
  DirectoryPlace place{u16(end + 10), u32(end + 12), u32(end + 16)};
  const std::uint16_t disk = u16(end + 4);
  const std::uint16_t directory_disk = u16(end + 6);
  const std::uint16_t entries_here = u16(end + 8);
  std::uint64_t directory_end = at;

  std::vector<char> scratch;
  const char* locator = at >= zip64_locator_bytes ? bytes_at(archive, at - zip64_locator_bytes,
                                                             zip64_locator_bytes, scratch)
                                                  : nullptr;
  if (locator != nullptr && u32(locator) == zip64_locator_signature) {
    const std::uint64_t zip64_at = u64(locator + 8);
    if (u32(locator + 4) != 0 || u32(locator + 16) > 1) return std::nullopt;
    const std::uint64_t locator_at = at - zip64_locator_bytes;
    if (zip64_at > locator_at || locator_at - zip64_at < zip64_end_bytes) return std::nullopt;
    const char* record = bytes_at(archive, zip64_at, zip64_end_bytes, scratch);
    if (record == nullptr || u32(record) != zip64_end_signature) return std::nullopt;
    // The record's own size counts what follows its first 12 bytes, and it reaches the locator.
    if (u64(record + 4) != locator_at - zip64_at - 12) return std::nullopt;
    if (u32(record + 16) != 0 || u32(record + 20) != 0 || u64(record + 24) != u64(record + 32)) {
      return std::nullopt;
    }
    place = {u64(record + 32), u64(record + 40), u64(record + 48)};
    directory_end = zip64_at;
  } else {
    if (place.entries == saturated16 || place.size == saturated32 || place.offset == saturated32) {
      return std::nullopt;  // zip64 values without their record
    }
    if (disk != 0 || directory_disk != 0 || entries_here != place.entries) return std::nullopt;
  }
  if (place.size > directory_end || place.offset != directory_end - place.size) {
    return std::nullopt;
  }
  if (place.entries > place.size / central_header_bytes) return std::nullopt;
  if (place.size > zip_directory_cap_bytes) return std::nullopt;
  return place;
}

// The entries of the directory held in `directory`; false unless they fill it exactly.
bool read_entries(const char* directory, std::uint64_t size, std::uint64_t count,
                  std::uint64_t directory_offset, std::vector<ZipEntry>& entries) {
  entries.reserve(static_cast<std::size_t>(count));
  std::uint64_t at = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (size - at < central_header_bytes) return false;
    const char* header = directory + at;
    if (u32(header) != central_signature) return false;
    const std::size_t name_length = u16(header + 28);
    const std::size_t extra_length = u16(header + 30);
    const std::size_t comment_length = u16(header + 32);
    const std::uint64_t length = central_header_bytes + name_length + extra_length + comment_length;
    if (length > size - at) return false;

    ZipEntry entry;
    entry.flags = u16(header + 8);
    entry.method = u16(header + 10);
    entry.crc = u32(header + 16);
    entry.compressed_size = u32(header + 20);
    entry.size = u32(header + 24);
    entry.local_offset = u32(header + 42);
    entry.name = std::string_view(header + central_header_bytes, name_length);
    entry.stored_name = entry.name;
    // One disk only: the entry's disk number is not looked at.
    if (entry.size == saturated32 || entry.compressed_size == saturated32 ||
        entry.local_offset == saturated32) {
      Zip64Values zip64(header + central_header_bytes + name_length, extra_length);
      if (!zip64.found()) return false;
      if (entry.size == saturated32 && !zip64.next(entry.size)) return false;
      if (entry.compressed_size == saturated32 && !zip64.next(entry.compressed_size)) {
        return false;
      }
      if (entry.local_offset == saturated32 && !zip64.next(entry.local_offset)) return false;
    }
    if (entry.local_offset >= directory_offset) return false;
    entries.push_back(entry);
    at += length;
  }
  return at == size;
}

// ASCII letters compared as their lower case; any other byte as itself.
int compare_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The order of the entries: by name without regard to case, and names equal so by their bytes.
bool entry_name_less(std::string_view a, std::string_view b) {
  const int folded = compare_ignoring_ascii_case(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

// Names stored with backslashes, read with slashes where no entry is stored under that name
// and none before in the directory has taken it. Sorting, not hashing: the names are the
// file's to choose. The new names lie in `renamed`, no more bytes than the directory's. False
// when a name is stored twice.
bool read_backslashes_as_slashes(std::vector<ZipEntry>& entries, std::unique_ptr<char[]>& renamed) {
  std::size_t bytes = 0;
  std::vector<std::size_t> with_backslash;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.find('\\') != std::string_view::npos) {
      with_backslash.push_back(i);
      bytes += entries[i].name.size();
    }
  }
  if (with_backslash.empty()) return true;
  renamed.reset(new char[bytes]);
  std::vector<std::string_view> stored;
  stored.reserve(entries.size());
  for (const ZipEntry& entry : entries) stored.push_back(entry.name);
  std::sort(stored.begin(), stored.end());
  if (std::adjacent_find(stored.begin(), stored.end()) != stored.end()) return false;
  // Each new name, with the place of its entry in the directory.
  std::vector<std::pair<std::string_view, std::size_t>> slashed;
  slashed.reserve(with_backslash.size());
  char* at = renamed.get();
  for (const std::size_t i : with_backslash) {
    const std::string_view name = entries[i].name;
    std::replace_copy(name.begin(), name.end(), at, '\\', '/');
    slashed.emplace_back(std::string_view(at, name.size()), i);
    at += name.size();
  }
  std::sort(slashed.begin(), slashed.end());
  for (std::size_t k = 0; k < slashed.size(); ++k) {
    const bool taken = k != 0 && slashed[k - 1].first == slashed[k].first;
    if (taken || std::binary_search(stored.begin(), stored.end(), slashed[k].first)) continue;
    entries[slashed[k].second].name = slashed[k].first;
  }
  return true;
}

// Finds the end record searching back from the end of the file over the longest comment it can
// have; a candidate whose directory does not add up gives way to the one before it, a few times
// at most: a file could hold a candidate at every byte, each naming a directory to read.
std::optional<ZipArchive> open_archive(ZipArchive archive) {
  if (archive.size == 0) return archive;  // an archive of no entries, as a new one stands
  if (archive.size < end_bytes) return std::nullopt;
  const std::uint64_t tail_length =
      std::min<std::uint64_t>(archive.size, end_bytes + max_comment_bytes);
  const std::uint64_t tail_at = archive.size - tail_length;
  std::vector<char> tail_scratch;
  const char* tail =
      bytes_at(archive, tail_at, static_cast<std::size_t>(tail_length), tail_scratch);
  if (tail == nullptr) return std::nullopt;

  int candidates_left = max_end_candidates;
  for (std::uint64_t back = end_bytes; back <= tail_length && candidates_left > 0; ++back) {
    const std::uint64_t in_tail = tail_length - back;
    const char* end = tail + in_tail;
    if (u32(end) != end_signature) continue;
    if (u16(end + 20) > back - end_bytes) continue;  // its comment would pass the end
    --candidates_left;
    const std::uint64_t at = tail_at + in_tail;
    const std::optional<DirectoryPlace> place = place_of_directory(archive, at, end);
    if (!place) continue;

    const auto size = static_cast<std::size_t>(place->size);
    const char* directory = zip_bytes_in_memory(archive, place->offset, size);
    std::unique_ptr<char[]> read;
    if (directory == nullptr) {
      read.reset(new char[size == 0 ? 1 : size]);
      if (!read_zip_bytes(archive, place->offset, read.get(), size)) return std::nullopt;
      directory = read.get();
    }
    std::vector<ZipEntry> entries;
    if (!read_entries(directory, place->size, place->entries, place->offset, entries)) continue;
    if (!read_backslashes_as_slashes(entries, archive.renamed)) return std::nullopt;
    std::sort(entries.begin(), entries.end(),
              [](const ZipEntry& a, const ZipEntry& b) { return entry_name_less(a.name, b.name); });
    const auto twice =
        std::adjacent_find(entries.begin(), entries.end(),
                           [](const ZipEntry& a, const ZipEntry& b) { return a.name == b.name; });
    if (twice != entries.end()) return std::nullopt;
    archive.directory_offset = place->offset;
    archive.directory = std::move(read);
    archive.entries = std::move(entries);
    return archive;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ZipArchive> open_zip_archive(std::span<const char> bytes) {
  ZipArchive archive;
  archive.bytes = bytes;
  archive.size = bytes.size();
  return open_archive(std::move(archive));
}

std::optional<ZipArchive> open_zip_archive(OpenedFile file) {
  ZipArchive archive;
  archive.size = file.size;
  archive.file = std::move(file);
  return open_archive(std::move(archive));
}

const ZipEntry* find_zip_entry(const ZipArchive& archive, std::string_view name) {
  const auto begin = archive.entries.begin();
  const auto end = archive.entries.end();
  const auto exact = std::lower_bound(
      begin, end, name,
      [](const ZipEntry& entry, std::string_view key) { return entry_name_less(entry.name, key); });
  if (exact != end && exact->name == name) return &*exact;
  const auto folded =
      std::lower_bound(begin, exact, name, [](const ZipEntry& entry, std::string_view key) {
        return compare_ignoring_ascii_case(entry.name, key) < 0;
      });
  if (folded == end || compare_ignoring_ascii_case(folded->name, name) != 0) return nullptr;
  return &*folded;
}

std::optional<ZipDataRange> zip_entry_data(const ZipArchive& archive, const ZipEntry& entry) {
  // Strong encryption sets this bit too.
  constexpr std::uint16_t encrypted = zip_flag_encrypted;
  if ((entry.flags & encrypted) != 0) return std::nullopt;
  if (entry.method != zip_method_stored && entry.method != zip_method_deflated) {
    return std::nullopt;
  }
  const std::uint64_t limit = archive.directory_offset;
  if (limit < local_header_bytes || entry.local_offset > limit - local_header_bytes) {
    return std::nullopt;
  }
  std::vector<char> scratch;
  const char* header = bytes_at(archive, entry.local_offset, local_header_bytes, scratch);
  if (header == nullptr || u32(header) != local_signature) return std::nullopt;
  const std::uint16_t flags = u16(header + 6);
  const std::uint16_t method = u16(header + 8);
  const std::uint32_t crc = u32(header + 14);
  std::uint64_t compressed_size = u32(header + 18);
  std::uint64_t size = u32(header + 22);
  const std::size_t name_length = u16(header + 26);
  const std::size_t extra_length = u16(header + 28);
  const std::uint64_t names_at = entry.local_offset + local_header_bytes;
  if (name_length + extra_length > limit - names_at) return std::nullopt;
  const std::uint64_t data_at = names_at + name_length + extra_length;

  if ((flags & encrypted) != 0 || method != entry.method) return std::nullopt;
  const char* names = bytes_at(archive, names_at, name_length + extra_length, scratch);
  if (names == nullptr || std::string_view(names, name_length) != entry.stored_name) {
    return std::nullopt;
  }
  if ((flags & zip_flag_data_descriptor) == 0) {
    if (size == saturated32 || compressed_size == saturated32) {
      Zip64Values zip64(names + name_length, extra_length);
      if (!zip64.found() || (size == saturated32 && !zip64.next(size)) ||
          (compressed_size == saturated32 && !zip64.next(compressed_size))) {
        return std::nullopt;
      }
    }
    if (crc != entry.crc || size != entry.size || compressed_size != entry.compressed_size) {
      return std::nullopt;
    }
  }
  if (entry.compressed_size > limit - data_at) return std::nullopt;
  return ZipDataRange{data_at, entry.compressed_size};
}

bool read_zip_bytes(const ZipArchive& archive, std::uint64_t offset, char* into,
                    std::size_t length) {
  if (offset > archive.size || length > archive.size - offset) return false;
  if (archive.file)
    return read_at(*archive.file, into, offset, length) == static_cast<std::int64_t>(length);
  if (length != 0) std::memcpy(into, archive.bytes.data() + offset, length);
  return true;
}

const char* zip_bytes_in_memory(const ZipArchive& archive, std::uint64_t offset,
                                std::uint64_t length) {
  if (archive.file || offset > archive.bytes.size() || length > archive.bytes.size() - offset) {
    return nullptr;
  }
  return archive.bytes.data() + offset;
}

}  // namespace chazhao
