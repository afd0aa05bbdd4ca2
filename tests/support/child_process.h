#pragma once

// Runs a check in a forked child, for what a test must not do to its own process: drop
// root, lower the descriptor limit, mount in a namespace of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace chazhao::testing {

// Exit status the child uses to say "this machine cannot set up the check".
inline constexpr int child_cannot_run = 77;
// Exit status of a child that runs as another user and cannot reach the files of the check
// (a folder on their way is closed to others, as one made by mktemp -d is).
inline constexpr int child_cannot_reach = 78;

// The child's exit status: 0 when `check` returned true, 1 when false, or what `check` chose
// by calling _exit itself.
inline int run_in_child(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(check() ? 0 : 1);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace chazhao::testing
