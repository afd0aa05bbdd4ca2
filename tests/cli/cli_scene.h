#pragma once

// The companion run as a child process in a working directory of its own, with a drive C:
// standing for a small tree; what it wrote and how it ended.

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/drive_map.h"
#include "support/environment.h"
#include "support/scratch_folder.h"

namespace chazhao::testing {

namespace fs = std::filesystem;

inline const std::string cli_program = CHAZHAO_BINARY_DIR "/src/cli/chazhao-cli";

struct CliRun {
  int status = -1;  // -1 when the program did not exit on its own (a signal ended it)
  std::string out;
  std::string err;
};

// What the child is given besides its arguments.
struct CliLimits {
  rlim_t address_space_bytes = RLIM_INFINITY;
  // A write that would grow a file beyond this fails, as on a full disk.
  rlim_t file_size_bytes = RLIM_INFINITY;
  // Run as nobody when started as root, so that permissions bind (the statuses below when it
  // cannot).
  bool drop_root = false;
};

inline constexpr int cannot_drop_root = 126;
// A folder on the way is closed to other users, as one made by mktemp -d is.
inline constexpr int nobody_cannot_reach_program = 125;
inline constexpr int nobody_cannot_reach_working_directory = 124;

// Why a run as nobody could not be made: one of the statuses above, else nullopt.
inline std::optional<std::string> run_as_nobody_failed(int status) {
  const std::string closed = ": a folder on the way is closed to other users";
  switch (status) {
    case cannot_drop_root:
      return "cannot drop root here";
    case nobody_cannot_reach_program:
      return "nobody (uid 65534) cannot reach " + cli_program + closed +
             " (a checkout in a mode-700 folder?)";
    case nobody_cannot_reach_working_directory:
      return "nobody (uid 65534) cannot reach the test's folders in " +
             fs::temp_directory_path().string() + closed + " (TMPDIR in a private folder?)";
    default:
      return std::nullopt;
  }
}

inline void apply_limits(const CliLimits& limits) {
  if (limits.address_space_bytes != RLIM_INFINITY) {
    const rlimit memory{limits.address_space_bytes, limits.address_space_bytes};
    if (::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
  }
  if (limits.file_size_bytes != RLIM_INFINITY) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limits.file_size_bytes, limits.file_size_bytes};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(126);
  }
  if (limits.drop_root && ::geteuid() == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(cannot_drop_root);
    if (::access(cli_program.c_str(), X_OK) != 0) ::_exit(nobody_cannot_reach_program);
    // By its whole path, as the drive map beside it is reached.
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr || ::access(here, X_OK) != 0) {
      ::_exit(nobody_cannot_reach_working_directory);
    }
  }
}

inline std::vector<char*> argv_of(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(cli_program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

inline int exit_status_of(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

inline std::size_t line_count(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

inline std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A working directory and a drive C: with a small tree, and the companion run inside them.
struct CliScene {
  DriveMap map;
  ScratchFolder trees;
  ScratchFolder work;
  ScratchFolder streams;

  CliScene() {
    trees.file("c/cat.jpg");
    trees.file("c/notes/Cat.txt");
    trees.file("c/notes/dog.png");
    map.add('c', trees.path / "c");
  }

  CliRun run(const std::vector<std::string>& args, const std::string& input = "",
             const CliLimits& limits = {}) const {
    const auto in = streams.file("in", input);
    const auto out = streams.path / "out";
    const auto err = streams.path / "err";
    const pid_t child = ::fork();
    if (child == 0) {
      // The child inherits XDG_CONFIG_HOME from the drive map.
      if (::chdir(work.path.c_str()) != 0) ::_exit(127);
      ::dup2(::open(in.c_str(), O_RDONLY), STDIN_FILENO);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      apply_limits(limits);
      ::execv(cli_program.c_str(), argv_of(args).data());
      ::_exit(127);
    }
    CliRun result;
    result.status = exit_status_of(child);
    result.out = file_text(out);
    result.err = file_text(err);
    return result;
  }

  // Runs with standard output and standard error on one terminal (a pseudo-terminal that
  // passes bytes as they are); returns what the terminal received.
  CliRun run_on_terminal(const std::vector<std::string>& args, const std::string& input) const {
    const auto in = streams.file("in", input);
    int controller = -1;
    int terminal = -1;
    CliRun result;
    if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return result;
    termios raw{};
    ::tcgetattr(terminal, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(terminal, TCSANOW, &raw);
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(work.path.c_str()) != 0) ::_exit(127);
      ::dup2(::open(in.c_str(), O_RDONLY), STDIN_FILENO);
      ::dup2(terminal, STDOUT_FILENO);
      ::dup2(terminal, STDERR_FILENO);
      ::close(controller);
      ::execv(cli_program.c_str(), argv_of(args).data());
      ::_exit(127);
    }
    ::close(terminal);
    char buffer[4096];
    ssize_t got = 0;
    // Ends with EIO once the child has closed its side.
    while ((got = ::read(controller, buffer, sizeof buffer)) > 0) {
      result.out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(controller);
    result.status = exit_status_of(child);
    return result;
  }
};

// The locale variables that choose the language of messages, set for one run of the
// companion and restored afterwards.
struct Locale {
  std::optional<std::string> lc_all;
  std::optional<std::string> lc_messages;
  std::optional<std::string> lang;
};

inline const Locale english_locale{std::nullopt, std::nullopt, "C.UTF-8"};
inline const Locale chinese_locale{std::nullopt, std::nullopt, "zh_CN.UTF-8"};

inline CliRun run_in_locale(const CliScene& scene, const Locale& locale,
                            const std::vector<std::string>& args) {
  static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  const std::optional<std::string> wanted[] = {locale.lc_all, locale.lc_messages, locale.lang};
  std::optional<std::string> former[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) former[i] = value;
    set_environment(names[i], wanted[i]);
  }
  const CliRun run = scene.run(args);
  for (int i = 0; i < 3; ++i) set_environment(names[i], former[i]);
  return run;
}

}  // namespace chazhao::testing
