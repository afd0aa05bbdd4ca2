#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "index/index_file.h"
#include "platform/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::DriveMap;
using testing::ScratchFolder;

const std::string cli_program = CHAZHAO_BINARY_DIR "/src/cli/chazhao-cli";

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string file_text(const fs::path& file) {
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

  CliRun run(const std::vector<std::string>& args, const std::string& input = "") const {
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
      std::vector<char*> argv{const_cast<char*>(cli_program.c_str())};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(cli_program.c_str(), argv.data());
      ::_exit(127);
    }
    CliRun result;
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
    result.out = file_text(out);
    result.err = file_text(err);
    return result;
  }
};

TEST(Cli, RefreshWritesTheNoticeToOutputAndTheDialogToErrors) {
  const CliScene scene;
  for (const std::string drive : {"C:", "c", "c:/", "C:/"}) {
    const CliRun run = scene.run({"--drive", drive, "refresh"});
    EXPECT_EQ(run.status, 0) << drive;
    EXPECT_EQ(run.out, "['C:/']目录建立中请等待......\n") << drive;
    EXPECT_EQ(run.err, "[870,500] 目录建立完成，可进行搜索!\n") << drive;
  }
  EXPECT_TRUE(fs::is_regular_file(scene.work.path / std::string(index_file_name)));

  const CliRun report = scene.run({"report"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.out, "");
  ASSERT_EQ(report.err.rfind("[870,500] 目录创建日期", 0), 0u) << report.err;
  EXPECT_NE(report.err.find("\\n已建立目录['C:/']\n"), std::string::npos) << report.err;
  EXPECT_EQ(std::count(report.err.begin(), report.err.end(), '\n'), 1);
}

TEST(Cli, FailureMessagesEndWithStatusOne) {
  const CliScene scene;
  const CliRun nothing_ticked = scene.run({"refresh"});
  EXPECT_EQ(nothing_ticked.status, 1);
  EXPECT_EQ(nothing_ticked.out, "");
  EXPECT_EQ(nothing_ticked.err, "[870,500] 请选择需要建立目录的硬盘!\n");

  const CliRun no_index = scene.run({"report"});
  EXPECT_EQ(no_index.status, 1);
  EXPECT_EQ(no_index.err, "[870,500] 没有建立搜索目录\\n进入后请选择盘符后刷新目录!\n");

  // Where the index belongs stands a folder with something in it: the write fails.
  scene.work.file(std::string(index_file_name) + "/keep", "x");
  const CliRun unwritable = scene.run({"-d", "C:", "refresh"});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err, "");
}

TEST(Cli, SearchesListResultLinesAndWithinFiltersStandardInput) {
  const CliScene scene;
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);

  const CliRun pictures = scene.run({"-d", "C:", "find", "pictures", "--query", "cat"});
  EXPECT_EQ(pictures.status, 0);
  EXPECT_EQ(pictures.out, "C://cat.jpg\n");
  EXPECT_EQ(pictures.err, "[870,500] 完成搜索,已找到1个内容。\n");

  // The options may also stand before the command.
  const CliRun before = scene.run({"-d", "C:", "--query", "cat", "find", "3"});
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(before.out, "C://cat.jpg\n");

  // Without --drive no drive is ticked: the search says so.
  const CliRun no_drive = scene.run({"find", "3", "--query", "cat"});
  EXPECT_EQ(no_drive.status, 1);
  EXPECT_EQ(no_drive.err, "[870,500] 请选择需要查找的硬盘!\n");

  // Without a category no radio button is chosen: message 7, nothing searched.
  const CliRun no_category = scene.run({"-d", "C:", "find"});
  EXPECT_EQ(no_category.status, 1);
  EXPECT_EQ(no_category.out, "");
  EXPECT_EQ(no_category.err, "[870,500] 未输入格式!\n");

  const CliRun by_format = scene.run({"--drive", "c", "format", "--format", "png", "--query", ""});
  EXPECT_EQ(by_format.status, 0);
  EXPECT_EQ(by_format.out, "C:/notes/dog.png\n");

  // Lines are kept by their lower-case form: Cat.txt stays, dog.png goes.
  const CliRun within =
      scene.run({"within", "--query", "cat"}, "C://cat.jpg\nC:/notes/Cat.txt\nC:/notes/dog.png\n");
  EXPECT_EQ(within.status, 0);
  EXPECT_EQ(within.out, "C://cat.jpg\nC:/notes/Cat.txt\n");
  EXPECT_EQ(within.err, "[870,500] 完成搜索,已找到2个内容。\n");
}

TEST(Cli, BadUsageEndsWithStatusTwoAndTheUsage) {
  const CliScene scene;
  const std::vector<std::vector<std::string>> bad = {
      {},                                 // no command
      {"nonsense"},                       // unknown command
      {"--drive", "D:", "refresh"},       // a drive not present
      {"--drive", "CC", "refresh"},       // not a drive
      {"refresh", "--colour"},            // unknown option
      {"find", "everything", "-q", "x"},  // unknown category
      {"report", "--query", "x"},         // an option the command does not take
  };
  for (const auto& args : bad) {
    const CliRun run = scene.run(args);
    const std::string shown = args.empty() ? "(none)" : args.back();
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_NE(run.err.find("Usage"), std::string::npos) << shown << run.err;
  }
  EXPECT_FALSE(fs::exists(scene.work.path / std::string(index_file_name)));
}

TEST(Cli, HelpExplainsEveryCommandTheDrivesAndTheCategories) {
  const CliScene scene;
  const CliRun help = scene.run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"refresh", "report", "find", "format", "within", "--drive",
                           "chazhao/drives", "pictures", "spreadsheet-content", "Exit status"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const CliRun find_help = scene.run({"find", "--help"});
  EXPECT_EQ(find_help.status, 0);
  EXPECT_NE(find_help.out.find("--query"), std::string::npos);
  EXPECT_NE(find_help.out.find("CATEGORY"), std::string::npos);
}

}  // namespace
}  // namespace chazhao
