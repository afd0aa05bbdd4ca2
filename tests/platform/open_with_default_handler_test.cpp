/*
 * Puts a shell script named xdg-open first on PATH and checks how the program launches it: with
 * the path as one untouched argument, with the starting environment, and without leaving a zombie.
 * The script writes to a temporary name and renames it, so a test that polls for the final name
 * reads finished output. PATH and TZ belong to the whole process, so these tests must not run
 * beside others in it that use them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "platform/open_path.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

using testing::ScratchFolder;

// Zombie children of this process: /proc/<pid>/stat reads "pid (name) Z ppid ...".
int zombie_children() {
  int zombies = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // Entries that are not processes, and processes gone since the listing, give no line here.
    if (!std::getline(stat, line)) continue;
    // The name may itself hold a parenthesis, so the last one ends it. In "42 (sh) Z 7" it is at
    // 6, the state at 8 and the parent at 10.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 4 > line.size()) continue;
    const char state = line[close + 2];
    const long parent = std::strtol(line.c_str() + close + 4, nullptr, 10);
    if (state == 'Z' && parent == ::getpid()) ++zombies;
  }
  return zombies;
}

// An xdg-open of the test's own, first on PATH, that writes down its arguments.
struct FakeOpener {
  // Must stay declared before `log`, whose initializer uses its path.
  ScratchFolder bin;
  std::filesystem::path log = bin.path / "log";
  std::optional<std::string> former_path;

  FakeOpener() {
    // Writes the argument count and then each argument, each followed by a bar: a single argument
    // "a b" gives "1|a b|".
    const auto script = bin.file("xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" +
                                                 log.string() + ".tmp\"\nmv \"" + log.string() +
                                                 ".tmp\" \"" + log.string() + "\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    if (const char* path = std::getenv("PATH")) former_path = path;
    ::setenv("PATH", (bin.path.string() + ":" + former_path.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~FakeOpener() {
    if (former_path) ::setenv("PATH", former_path->c_str(), 1);
  }

  std::optional<std::string> wait_for_log() const {
    // Waits about two seconds at most; an empty result then fails the comparison with the expected
    // text.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(log);
      if (in) return std::string(std::istreambuf_iterator<char>(in), {});
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
};

TEST(OpenWithDefaultHandler, PathReachesTheOpenerAsOneArgumentAndTheOpenerIsReaped) {
  FakeOpener opener;
  ScratchFolder files;
  // A shell would split this name at the spaces and semicolon and run the commands in it, leaving
  // a file named pwned.
  const auto file = files.file("a b; $(touch pwned) `x` 表 😀.txt", "x");
  // Zombies left by earlier work are counted first, so only a new one matters.
  const auto before = zombie_children();
  open_with_default_handler(file);
  EXPECT_EQ(opener.wait_for_log(), "1|" + file.string() + "|");
  // The opener has ended; its waiter collects it soon after.
  int zombies = zombie_children();
  for (int i = 0; i < 200 && zombies > before; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = zombie_children();
  }
  EXPECT_EQ(zombies, before);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists(files.path / "pwned"));
}

// The opener gets the environment the program was started with: no TZ where the user set
// none, the user's where one was set.
TEST(OpenWithDefaultHandler, TheOpenerGetsTheEnvironmentTheProgramWasStartedWith) {
  ScratchFolder bin;
  const auto log = bin.path / "env";
  const auto script = bin.file("xdg-open", "#!/bin/sh\nenv > \"" + log.string() + ".tmp\"\nmv \"" +
                                               log.string() + ".tmp\" \"" + log.string() + "\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const std::string former_path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  std::optional<std::string> former_tz;
  if (const char* tz = std::getenv("TZ")) former_tz = tz;
  ::setenv("PATH", (bin.path.string() + ":" + former_path).c_str(), 1);
  ScratchFolder files;
  const auto file = files.file("a.txt", "x");
  const auto environment_seen = [&] {
    // Without this, the second call would find the first call's log and not wait.
    std::filesystem::remove(log);
    open_with_default_handler(file);
    for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    // The leading newline lets a search for "\nTZ=" match a variable on the first line too.
    return "\n" + std::string(std::istreambuf_iterator<char>(in), {});
  };

  ::unsetenv("TZ");
  const std::string unset = environment_seen();
  EXPECT_EQ(unset.find("\nTZ="), std::string::npos) << unset;
  EXPECT_NE(unset.find("\nPATH=" + bin.path.string()), std::string::npos) << unset;

  ::setenv("TZ", "Europe/Berlin", 1);
  EXPECT_NE(environment_seen().find("\nTZ=Europe/Berlin\n"), std::string::npos);

  ::setenv("PATH", former_path.c_str(), 1);
  if (former_tz) {
    ::setenv("TZ", former_tz->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
}

}  // namespace
}  // namespace chazhao
