// --pinyin and --words on the command line: where they may stand, what they find, and the
// usage errors they make.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_scene.h"

namespace chazhao {
namespace {

using testing::CliRun;
using testing::CliScene;

// Runs the companion on a small indexed tree and compares its exit status, standard output and
// standard error exactly, for searches and for usage errors. The searches need the two Chinese
// names added here to the base scene's tree, and a refresh after they exist, since find reads the
// index that refresh builds. The usage errors run on the plain scene with no refresh.
struct NameMatchingScene : CliScene {
  NameMatchingScene() {
    trees.file("c/notes/文件清单.txt");
    trees.file("c/长城 photo.jpg");
  }
};

TEST(CliNameMatching, FindsByPinyinAndByWordsBeforeOrAfterTheCommand) {
  const NameMatchingScene scene;
  // Must come before the cases: each runs as a new process and shares only the index left in the
  // scene's working directory.
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  const std::string found_one = "[870,500] 完成搜索,已找到1个内容。\n";
  struct Case {
    std::vector<std::string> args;
    // An empty string also stands for a search that finds nothing, which the loop turns into
    // status 1 and the not-found message.
    std::string out;
  };
  // 长 is matched by either reading: "zhangcheng" takes zhang, the initials "cc" take chang. With
  // --words, "ph cc" is two parts that may match in any order, so it finds "长城 photo.jpg"; with
  // --pinyin alone the same query finds nothing.
  const std::vector<Case> cases = {
      {{"-d", "C:", "find", "files", "--query", "wjqd", "--pinyin"}, "C:/notes/文件清单.txt\n"},
      {{"-d", "C:", "--pinyin", "find", "files", "--query", "wenjian"}, "C:/notes/文件清单.txt\n"},
      {{"-d", "C:", "find", "pictures", "--pinyin", "-q", "zhangcheng"}, "C://长城 photo.jpg\n"},
      {{"-d", "C:", "find", "folders", "--pinyin", "-q", "no"}, "C://notes\n"},
      {{"-d", "C:", "format", "-f", "txt", "--pinyin", "-q", "qd"}, "C:/notes/文件清单.txt\n"},
      {{"-d", "C:", "find", "files", "--words", "-q", "photo 长"}, "C://长城 photo.jpg\n"},
      {{"-d", "C:", "--words", "--pinyin", "find", "files", "-q", "ph cc"}, "C://长城 photo.jpg\n"},
      {{"-d", "C:", "find", "files", "-q", "ph cc", "--pinyin"}, ""},
      {{"-d", "C:", "find", "files", "-q", "wjqd"}, ""},
  };
  for (const Case& c : cases) {
    const CliRun run = scene.run(c.args);
    // The label reads the fifth word, so a case needs at least five arguments.
    EXPECT_EQ(run.out, c.out) << c.args[4] << " " << c.args.back();
    EXPECT_EQ(run.status, c.out.empty() ? 1 : 0) << c.args.back();
    EXPECT_EQ(run.err, c.out.empty() ? "[870,500] 未找到内容!\n" : found_one) << c.args.back();
  }
}

TEST(CliNameMatching, BadUsageIsOneLine) {
  const CliScene scene;
  // Ends the errors of find alone; within, report and format point to their own help, so their
  // rows spell it out.
  const std::string find_help = " (see 'chazhao-cli find --help')\n";
  // A repeat counts even when the option stands once before the command and once after it. Kind 6
  // is reported by its name, spreadsheet-content.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"find", "files", "--pinyin", "--pinyin"}, "error: option --pinyin given twice" + find_help},
      {{"--pinyin", "find", "files", "--pinyin"}, "error: option --pinyin given twice" + find_help},
      {{"--words", "find", "files", "--words"}, "error: option --words given twice" + find_help},
      {{"find", "document-content", "--pinyin", "-q", "wj"},
       "error: --pinyin is for the searches by name, not document-content" + find_help},
      {{"--words", "find", "6", "-q", "a b"},
       "error: --words is for the searches by name, not spreadsheet-content" + find_help},
      {{"within", "--pinyin", "-q", "wj"},
       "error: within takes no --pinyin (see 'chazhao-cli within --help')\n"},
      {{"--pinyin", "within", "-q", "wj"},
       "error: within takes no --pinyin (see 'chazhao-cli within --help')\n"},
      {{"--words", "report"}, "error: report takes no --words (see 'chazhao-cli report --help')\n"},
      {{"--pinyin=abc", "find", "files"},
       "error: option --pinyin takes no value 'abc'" + find_help},
      {{"find", "files", "--regex", "--pinyin", "-q", "w.j"},
       "error: --regex takes the query as a pattern: not with --pinyin or --words" + find_help},
      {{"--words", "format", "--regex", "-q", "a b"},
       "error: --regex takes the query as a pattern: not with --pinyin or --words (see "
       "'chazhao-cli format --help')\n"},
  };
  for (const auto& [args, err] : cases) {
    const CliRun run = scene.run(args);
    EXPECT_EQ(run.status, 2) << args.back();
    EXPECT_EQ(run.out, "") << args.back();
    // The whole text is compared, so a second line of error output would fail too.
    EXPECT_EQ(run.err, err) << args.back();
  }
}

}  // namespace
}  // namespace chazhao
