/*
 * Points XDG_CONFIG_HOME at its own config folder while a DriveMap lives, and stands in for drives
 * with directory symlinks named by letter and colon, such as "C:".
 */
#include "support/drive_map.h"

#include <cstdlib>

#include "support/environment.h"

namespace chazhao::testing {

DriveMap::DriveMap() {
  // Read before the variable is replaced below, or the former value would be lost.
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) former = value;
  const std::u8string config_path = config.path.u8string();
  set_environment("XDG_CONFIG_HOME", std::string(config_path.begin(), config_path.end()));
}

DriveMap::~DriveMap() {
  set_environment("XDG_CONFIG_HOME", former);
}

std::filesystem::path DriveMap::drives_folder() const {
  return config.folder("chazhao/drives");
}

void DriveMap::add(char letter, const std::filesystem::path& target) const {
  std::filesystem::create_directory_symlink(target, drives_folder() / std::string{letter, ':'});
}

}  // namespace chazhao::testing
