/*
 * Indexes a ustar archive held in memory. read_ustar steps from header to header, checks each
 * one's checksum, and records files as spans into the archive's own bytes, so those bytes must
 * outlive the index. Folders come both from their own entries and from the paths of the files.
 * Damage at any point gives up the whole index rather than returning part of it.
 */
#include "app/win32_embedded_archive.h"

#include <cstdint>

#include "app/embedded_file.h"

// The archive itself.
CHAZHAO_EMBED_FILE(chazhao_script_archive, CHAZHAO_SCRIPT_ARCHIVE);

namespace chazhao {

std::span<const std::byte> embedded_script_archive() {
  return {chazhao_script_archive_begin, chazhao_script_archive_end};
}

namespace {

constexpr std::size_t block_size = 512;

// A value that fills its field has no terminating NUL; find then gives npos and the whole width is
// kept.
std::string_view field(std::span<const std::byte> header, std::size_t offset, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(header.data()) + offset, size);
  return text.substr(0, text.find('\0'));
}

std::optional<std::uint64_t> octal(std::string_view text) {
  while (!text.empty() && (text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // 21 octal digits are 63 bits, so the sum below cannot overflow. A blank field is an error, not
  // zero.
  if (text.empty() || text.size() > 21) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '7') return std::nullopt;
    value = value * 8 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

bool checksum_matches(std::span<const std::byte> header) {
  auto stored = octal(field(header, 148, 8));
  if (!stored) return false;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < block_size; ++i) {
    // The checksum's own eight bytes count as blanks, as they did when the sum was made.
    sum += (i >= 148 && i < 156) ? ' ' : std::to_integer<unsigned>(header[i]);
  }
  return sum == *stored;
}

bool is_all_zero(std::span<const std::byte> block) {
  for (std::byte b : block) {
    if (b != std::byte{0}) return false;
  }
  return true;
}

// "./a//b/" to "a/b"; nullopt when a part is "..".
std::optional<std::string> clean_name(std::string_view name) {
  // Leading slashes vanish too, so "/a" becomes "a". A name such as "./" comes out empty, which is
  // no error: read_ustar steps over it.
  std::string out;
  while (!name.empty()) {
    auto slash = name.find('/');
    std::string_view part = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

void add_parent_folders(ArchiveIndex& index, std::string_view path) {
  for (auto slash = path.rfind('/'); slash != std::string_view::npos; slash = path.rfind('/')) {
    path = path.substr(0, slash);
    // Goes from the innermost folder outwards: "a/b/c" adds "a/b", then "a". A folder already
    // present had its parents added with it, so the walk can stop there.
    if (!index.folders.emplace(path).second) return;
  }
}

}  // namespace

std::optional<ArchiveIndex> read_ustar(std::span<const std::byte> archive) {
  ArchiveIndex index;
  std::size_t at = 0;
  while (at + block_size <= archive.size()) {
    auto header = archive.subspan(at, block_size);
    if (is_all_zero(header)) return index;
    if (!checksum_matches(header)) return std::nullopt;
    auto size = octal(field(header, 124, 12));
    if (!size) return std::nullopt;
    std::string full_name(field(header, 0, 100));
    if (field(header, 257, 5) == "ustar") {
      auto prefix = field(header, 345, 155);
      if (!prefix.empty()) full_name = std::string(prefix) + "/" + full_name;
    }
    auto name = clean_name(full_name);
    if (!name) return std::nullopt;
    at += block_size;
    // Compared with the bytes left, since at + *size could wrap for a huge size. The subtraction
    // cannot wrap: the loop condition leaves room for the header.
    if (*size > archive.size() - at) return std::nullopt;
    char type = static_cast<char>(header[156]);
    if (!name->empty()) {
      // A NUL type is the older mark of a regular file. Entries of other kinds are not indexed,
      // but their data is still stepped over below.
      if (type == '0' || type == '\0') {
        index.files[*name] = archive.subspan(at, static_cast<std::size_t>(*size));
        add_parent_folders(index, *name);
      } else if (type == '5') {
        index.folders.insert(*name);
        add_parent_folders(index, *name);
      }
    }
    // Data is padded to whole blocks: 700 bytes advance by 1024, and 0 bytes by nothing.
    at += (static_cast<std::size_t>(*size) + block_size - 1) / block_size * block_size;
  }
  // An archive ends with zero blocks; running out of bytes before them means it was cut.
  return std::nullopt;
}

}  // namespace chazhao
