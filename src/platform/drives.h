#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chazhao {

// Drives on Linux: $XDG_CONFIG_HOME/chazhao/drives/ (default ~/.config/chazhao/drives/) holds
// links named c:, d:, ... to the folders that stand for those drives. Without that folder, C:
// stands for / and there is no other drive.

// The folder that stands for the drive with this letter (A to Z), if the drive is present.
std::optional<std::filesystem::path> drive_folder(char letter);

// Whether the drive-relative path "X:" exists. A drive that cannot be probed is absent.
bool drive_exists(char letter);

// Why the drive with this letter is not present, naming the folder the drive map was read
// from (on Windows: empty, the system says which drives there are).
std::string drive_absence_reason(char letter);

// The present drives as roots (C:/, D:/, ...), in letter order A to Z.
std::vector<std::string> probe_drives();

}  // namespace chazhao
