#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace chazhao {

// A folder tree may be deeper than the system's path limit (the walk lists such trees
// descending relative to open folders). These reach any path in the same way: a path within
// the limit is used as it is, a longer one is descended piece by piece from open folders.

// As open(2); -1 when it cannot be opened.
int open_deep(const std::filesystem::path& path, int flags);

// As stat(2), links followed; false when the path cannot be reached.
bool stat_deep(const std::filesystem::path& path, struct stat& info);

}  // namespace chazhao
