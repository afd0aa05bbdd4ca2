#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "index/packed_records.h"
#include "ui/ui.h"  // Outcome

namespace chazhao {

// The one body of run-time state that lives as long as the window.
struct AppState {
  // Drive roots present at start-up (C:/, D:/, ...), in letter order.
  std::vector<std::string> drives;
  // Covered-drive list: the drive roots the running program takes the index to hold.
  std::vector<std::string> panll;
  // The companion's: the next search counts the covered drives of the index file itself in
  // its own read of the file, so that one pass serves the silent start-up report and the
  // search; the report then leaves that file out.
  bool index_roots_in_search_read = false;
  // Hands an existing path (real, platform form) to the desktop's default handler.
  // The window and the companion use the platform's opener; tests record the calls.
  std::function<void(const std::filesystem::path&)> open_path;
  // The folders the last refresh could not open or list, with the system's reasons. The
  // window shows none of them (a refresh says nothing of what it could not read); the
  // companion prints them when asked.
  std::vector<UnlistedFolder> unlisted_folders;
};

}  // namespace chazhao
