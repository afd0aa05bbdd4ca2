#pragma once

// On Linux the drives are folders named by the links in $XDG_CONFIG_HOME/chazhao/drives; a test
// points them at folders of its own. On Windows the drives are the system's and no test can
// point one elsewhere: the tests that need their own drives skip there (drive_map_points_drives).

#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_folder.h"

namespace chazhao::testing {

#ifdef _WIN32
inline constexpr bool drive_map_points_drives = false;
#else
inline constexpr bool drive_map_points_drives = true;
#endif

// Points the drive map at folders of the test's own: sets XDG_CONFIG_HOME for the process
// and restores it afterwards.
struct DriveMap {
  ScratchFolder config;
  std::optional<std::string> former;

  DriveMap();
  DriveMap(const DriveMap&) = delete;
  DriveMap& operator=(const DriveMap&) = delete;
  ~DriveMap();

  std::filesystem::path drives_folder() const;
  // Makes `letter` (lower case) a drive standing for `target`.
  void add(char letter, const std::filesystem::path& target) const;
};

}  // namespace chazhao::testing
