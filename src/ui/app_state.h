#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace chazhao {

struct CompanionRequests;

// The one body of run-time state that lives as long as the window.
struct AppState {
  // Drive roots present at start-up (C:/, D:/, ...), in letter order.
  std::vector<std::string> drives;
  // Covered-drive list: the drive roots the running program takes the index to hold.
  std::vector<std::string> panll;
  // Hands an existing path (real, platform form) to the desktop's default handler.
  // The window and the companion use the platform's opener; tests record the calls.
  std::function<void(const std::filesystem::path&)> open_path;
  // The companion's requests of the commands (index/companion_requests.h); none in the
  // window.
  CompanionRequests* companion = nullptr;
};

}  // namespace chazhao
