// Standard streams that do not take what the companion gives them, or give nothing to read:
// the command fails with the reason, and never reports a success.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "cli/cli_scene.h"

namespace chazhao {
namespace {

using testing::CliRun;
using testing::CliScene;

// Where the child's standard input or output leads.
enum class Stream {
  file,       // a file of the scene's (input: the given text)
  closed,     // no stream at all
  full_disk,  // /dev/full: every write fails with ENOSPC
  folder,     // a folder opened for reading (input only)
  leaving,    // a pipe whose reader takes the first line and goes, SIGPIPE ignored (output only)
};

CliRun run_with(const CliScene& scene, const std::vector<std::string>& args,
                const std::string& input, Stream in, Stream out) {
  const auto in_file = scene.streams.file("in", input);
  const auto out_file = scene.streams.path / "out";
  const auto err_file = scene.streams.path / "err";
  int pipe_ends[2] = {-1, -1};
  if (out == Stream::leaving && ::pipe(pipe_ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(scene.work.path.c_str()) != 0) ::_exit(127);
    // Every stream is opened before any is closed, so none takes another's number.
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int read_from = in == Stream::file     ? ::open(in_file.c_str(), O_RDONLY)
                          : in == Stream::folder ? ::open(".", O_RDONLY | O_DIRECTORY)
                                                 : -1;
    const int write_to = out == Stream::file ? ::open(out_file.c_str(), O_WRONLY | O_CREAT, 0644)
                         : out == Stream::full_disk ? ::open("/dev/full", O_WRONLY)
                         : out == Stream::leaving   ? pipe_ends[1]
                                                    : -1;
    ::dup2(err, STDERR_FILENO);
    if (read_from >= 0) ::dup2(read_from, STDIN_FILENO);
    if (write_to >= 0) ::dup2(write_to, STDOUT_FILENO);
    if (read_from < 0) ::close(STDIN_FILENO);
    if (write_to < 0) ::close(STDOUT_FILENO);
    if (pipe_ends[0] >= 0) ::close(pipe_ends[0]);
    ::signal(SIGPIPE, SIG_IGN);  // kept across exec: a write to the gone reader fails instead
    ::execv(testing::cli_program.c_str(), testing::argv_of(args).data());
    ::_exit(127);
  }
  CliRun result;
  if (out == Stream::leaving) {
    ::close(pipe_ends[1]);
    // As head -1 does: the first line (or name ended by NUL), then gone.
    char c = 0;
    while (::read(pipe_ends[0], &c, 1) == 1) {
      result.out += c;
      if (c == '\n' || c == '\0') break;
    }
    ::close(pipe_ends[0]);
  }
  result.status = testing::exit_status_of(child);
  if (out == Stream::file) result.out = testing::file_text(out_file);
  result.err = testing::file_text(err_file);
  return result;
}

// More lines than a pipe holds, so that a reader that goes after the first line leaves most
// of them unwritten.
struct ManyNames : CliScene {
  std::string lines;
  ManyNames() {
    for (int i = 0; i < 3000; ++i) {
      const std::string name = "many/a_name_long_enough_to_matter_" + std::to_string(i) + ".txt";
      trees.file("c/" + name);
      lines += "C:/" + name + "\n";
    }
  }
};

TEST(CliStreams, OutputThatCannotBeWrittenFailsWithTheReasonAndNoCompletion) {
  ManyNames scene;
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  struct Command {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    std::string completion;
  };
  const Command commands[] = {
      {"many names",
       {"-d", "C:", "find", "files", "--query", "matter"},
       "",
       "[870,500] 完成搜索,已找到3000个内容。\n"},
      {"one name",
       {"-d", "C:", "find", "pictures", "--query", "cat"},
       "",
       "[870,500] 完成搜索,已找到1个内容。\n"},
      {"many names ended by NUL",
       {"--null", "-d", "C:", "find", "files", "--query", "matter"},
       "",
       "[870,500] 完成搜索,已找到3000个内容。\n"},
      {"within",
       {"within", "--query", "matter"},
       scene.lines,
       "[870,500] 完成搜索,已找到3000个内容。\n"},
      {"refresh", {"-d", "C:", "refresh"}, "", "[870,500] 目录建立完成，可进行搜索!\n"},
  };
  struct Output {
    Stream stream;
    const char* reason;  // empty: written
  };
  const Output outputs[] = {
      {Stream::file, ""},
      {Stream::full_disk, "No space left on device"},
      {Stream::closed, "Bad file descriptor"},
      {Stream::leaving, "Broken pipe"},
  };
  for (const Command& command : commands) {
    for (const Output& output : outputs) {
      const std::string reason = output.reason;
      // One line of a refresh fits in the pipe: the reader takes it all before it goes.
      if (output.stream == Stream::leaving && command.what == std::string("refresh")) continue;
      if (output.stream == Stream::leaving && command.what == std::string("one name")) continue;
      SCOPED_TRACE(std::string(command.what) + ", " + (reason.empty() ? "written" : reason));
      const CliRun run = run_with(scene, command.args, command.input, Stream::file, output.stream);
      if (reason.empty()) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, command.completion);
        continue;
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "chazhao-cli: cannot write to standard output: " + reason + "\n");
    }
  }
  // The first line did reach the reader that went.
  const CliRun first = run_with(scene, commands[0].args, "", Stream::file, Stream::leaving);
  EXPECT_EQ(first.out.rfind("C:/many/a_name_long_enough_to_matter_", 0), 0u) << first.out;
}

TEST(CliStreams, WithinWithoutReadableInputFailsWithTheReason) {
  const CliScene scene;
  const std::pair<Stream, std::string> inputs[] = {
      {Stream::closed, "Bad file descriptor"},
      {Stream::folder, "Is a directory"},
  };
  for (const auto& [stream, reason] : inputs) {
    SCOPED_TRACE(reason);
    const CliRun run = run_with(scene, {"within", "--query", "x"}, "", stream, Stream::file);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "chazhao-cli: cannot read standard input: " + reason + "\n");
  }
  // An empty input is read, and is an empty area.
  const CliRun empty = run_with(scene, {"within", "--query", "x"}, "", Stream::file, Stream::file);
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "[870,500] 未找到内容!\n");
}

}  // namespace
}  // namespace chazhao
