/*
 * Maps drive letters to folders through links in a per-user map folder, such as "d:" for D. The
 * environment and the file system are consulted afresh on each call, so changed links show at
 * once. drive_exists asks drive_folder, while drive_absence_reason repeats its lookups to word the
 * failure.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/drives.h"

namespace chazhao {

namespace {

namespace fs = std::filesystem;

// $XDG_CONFIG_HOME/chazhao/drives, or ~/.config/chazhao/drives. A relative
// XDG_CONFIG_HOME is ignored, as the base directory rules ask.
std::optional<fs::path> drive_map_folder() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/') {
    return fs::path(config_home) / "chazhao" / "drives";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".config" / "chazhao" / "drives";
  return std::nullopt;
}

bool is_folder(const fs::path& path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as one and a dangling link does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<fs::path> drive_folder(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const auto map = drive_map_folder();
  // Without a map folder only C exists, as the root. Once the folder is there, C needs a link of
  // its own like the others.
  if (!map || !is_folder(*map)) {
    if (letter == 'C') return fs::path("/");
    return std::nullopt;
  }
  // Links are named in lower case: 'D' gives "d:".
  const std::string link_name{static_cast<char>(letter - 'A' + 'a'), ':'};
  const fs::path link = *map / link_name;
  if (!is_folder(link)) return std::nullopt;
  // The folder itself, not the link to it, so that real paths under it can be recognised.
  std::error_code error;
  fs::path target = fs::canonical(link, error);
  if (error) return std::nullopt;
  return target;
}

// Meant for a letter drive_folder has refused: it does not check whether the drive is present
// after all.
std::string drive_absence_reason(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const std::string link_name{static_cast<char>(letter - 'A' + 'a'), ':'};
  const auto map = drive_map_folder();
  if (!map) return "no drive map: neither XDG_CONFIG_HOME nor HOME is an absolute path";
  if (!is_folder(*map)) return "no folder " + map->string() + ", so C: alone is present (as /)";
  return "no link " + link_name + " to a folder in " + map->string();
}

bool drive_exists(char letter) {
  return drive_folder(letter).has_value();
}

}  // namespace chazhao
