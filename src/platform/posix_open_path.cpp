#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/open_path.h"
#include "platform/time_zone.h"

extern char** environ;

namespace chazhao {

namespace {

// The environment the user started this program with: what it set for its own sake stays
// its own.
std::vector<char*> environment_as_started() {
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (time_zone_set_here() && std::string_view(*entry).starts_with("TZ=")) continue;
    environment.push_back(*entry);
  }
  environment.push_back(nullptr);
  return environment;
}

}  // namespace

void open_with_default_handler(const std::filesystem::path& path) {
  // The path is one argument of its own: no shell ever sees it.
  std::string program = "xdg-open";
  std::string argument = path.native();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  std::vector<char*> environment = environment_as_started();
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environment.data()) != 0) return;
  // The opener may run for a long time (it can stay the viewer's parent); a detached waiter
  // reaps it whenever it ends, so no zombie is left behind and the window never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace chazhao
