#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace chazhao {

// The Tcl and Tk script libraries travel inside chazhao.exe as one ustar archive, linked in
// at build time. These read it in place: no byte of it is copied.

// The archive's bytes as linked into the program.
std::span<const std::byte> embedded_script_archive();

// An archive's regular files by their relative path ("tcl8.6/init.tcl") and every folder
// that holds them ("tcl8.6", "tcl8.6/encoding"), without trailing slashes.
struct ArchiveIndex {
  std::map<std::string, std::span<const std::byte>, std::less<>> files;
  std::set<std::string, std::less<>> folders;
};

// nullopt when the archive is damaged: a header whose checksum is wrong, a size in bad
// octal, an entry that runs past the end, or a name that climbs out with "..".
std::optional<ArchiveIndex> read_ustar(std::span<const std::byte> archive);

}  // namespace chazhao
