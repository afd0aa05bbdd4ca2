#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/open_path.h"

extern char** environ;

namespace chazhao {

void open_with_default_handler(const std::filesystem::path& path) {
  // The path is one argument of its own: no shell ever sees it.
  std::string program = "xdg-open";
  std::string argument = path.native();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The opener gets the environment the user started this program with: the program changes
  // none of it.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  // The opener may run for a long time (it can stay the viewer's parent); a detached waiter
  // reaps it whenever it ends, so no zombie is left behind and the window never waits.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace chazhao
