// The companion's options beyond the window's boxes: native paths, case, limits and counts,
// regular expressions, colour, and each option before or after the command.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_scene.h"
#include "platform/office/office_files.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::CliScene;

std::vector<std::string> records_of(const std::string& text, char end) {
  std::vector<std::string> records;
  std::size_t start = 0;
  for (std::size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    records.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  EXPECT_EQ(start, text.size()) << "the last record is not ended";
  return records;
}

std::string paragraph(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

// The scene's tree, with names the index keeps mapped (a byte that is no UTF-8, a backslash,
// a line break) and a document.
struct OptionsScene : CliScene {
  OptionsScene() {
    trees.file("c/notes/odd\xff.TXT");
    trees.file("c/notes/back\\slash.txt");
    trees.file("c/notes/line\nbreak.txt");
    trees.file(
        "c/docs/Report.docx",
        testing::docx_of(paragraph("Budget one") + paragraph("nothing") + paragraph("budget two")));
    EXPECT_EQ(run({"-d", "C:", "refresh"}).status, 0);
  }
};

// Each result path the real path of its file: every one opens, all of them are listed.
TEST(CliOptions, NativePathsAreTheFilesThemselves) {
  const OptionsScene scene;
  const fs::path c = scene.trees.path / "c";
  const CliRun all = scene.run({"-d", "C:", "-n", "-0", "find", "files"});
  ASSERT_EQ(all.status, 0) << all.err;
  std::set<std::string> expected;
  for (const auto& entry : fs::recursive_directory_iterator(c)) {
    if (entry.is_regular_file()) expected.insert(entry.path().string());
  }
  const std::vector<std::string> found = records_of(all.out, '\0');
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
  EXPECT_EQ(found.size(), expected.size());
  for (const std::string& path : found) EXPECT_TRUE(fs::exists(path)) << path;

  const CliRun one = scene.run({"find", "pictures", "-q", "cat", "-d", "C:", "--native"});
  EXPECT_EQ(one.out, (c / "cat.jpg").string() + "\n");
  EXPECT_EQ(one.err, "[870,500] 完成搜索,已找到1个内容。\n");

  // A content result: its path native, its text as it is; with -0 every line ends in NUL.
  const CliRun content =
      scene.run({"-d", "C:", "find", "document-content", "-q", "budget", "-n", "-0"});
  EXPECT_EQ(content.status, 0) << content.err;
  const std::string document = (c / "docs/Report.docx").string();
  EXPECT_EQ(records_of(content.out, '\0'),
            (std::vector<std::string>{document, "Budget one", document, "budget two"}));
  const CliRun lines = scene.run({"-d", "C:", "find", "document-content", "-q", "two", "-n"});
  EXPECT_EQ(lines.out, document + "\nbudget two\n");

  // Lines of the results read back that are no result paths stay as they are.
  const CliRun within = scene.run({"within", "-n"}, "C:/notes/Cat.txt\nnot a path");
  EXPECT_EQ(within.out, (c / "notes/Cat.txt").string() + "\nnot a path\n");
}

// -i lower-cases the query and the format as names are lower-cased; -l and -c cut and count;
// each option gives the same before the command as after it.
TEST(CliOptions, CaseLimitAndCountBeforeOrAfterTheCommand) {
  const OptionsScene scene;
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> command;
    std::string out;
    std::string err;
    int status = 0;
  };
  const std::string one = "[870,500] 完成搜索,已找到1个内容。\n";
  const std::string two = "[870,500] 完成搜索,已找到2个内容。\n";
  const Case cases[] = {
      {{}, {"find", "files", "-q", "CAT"}, "", "[870,500] 未找到内容!\n", 1},
      {{"-i"}, {"find", "files", "-q", "CAT"}, "C://cat.jpg\nC:/notes/Cat.txt\n", two},
      {{"--ignore-case"},
       {"format", "-f", ".TXT", "-q", "ODD"},
       "C:/notes/odd\xED\xB3\xBF.TXT\n",
       one},
      {{"-i"},
       {"find", "document-content", "-q", "BUDGET"},
       "C:/docs/Report.docx\nBudget one\nC:/docs/Report.docx\nbudget two\n",
       two},
      {{"-0"}, {"find", "pictures", "-q", "cat"}, std::string("C://cat.jpg\0", 12), one},
      {{"-l", "1"}, {"find", "files", "-q", "cat"}, "C://cat.jpg\n", one},
      {{"--limit", "1"},
       {"find", "document-content", "-q", "budget"},
       "C:/docs/Report.docx\nBudget one\n",
       one},
      {{"-c"}, {"find", "files", "-q", "t"}, "6\n", ""},
      {{"--count", "-l", "2"}, {"find", "files", "-q", "t"}, "2\n", ""},
      {{"-c"}, {"find", "files", "-q", "nothing"}, "0\n", "[870,500] 未找到内容!\n", 1},
      {{"-c"}, {"find", "document-content", "-q", "budget"}, "2\n", ""},
      {{"--regex"}, {"find", "files", "-q", "^c.t\\."}, "C://cat.jpg\nC:/notes/Cat.txt\n", two},
      {{"--regex", "-i"}, {"find", "files", "-q", "^DOG"}, "C:/notes/dog.png\n", one},
      {{"--regex"},
       {"find", "document-content", "-q", "^b.*e$"},
       "C:/docs/Report.docx\nBudget one\n",
       one},
      {{"--regex", "-c"}, {"within", "-q", "^[a-z]+$"}, "1\n", ""},
  };
  for (const Case& c : cases) {
    for (const bool before : {true, false}) {
      std::vector<std::string> args{"-d", "C:"};
      if (before) args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), c.command.begin(), c.command.end());
      if (!before) args.insert(args.end(), c.options.begin(), c.options.end());
      const std::string input = c.command[0] == "within" ? "abc\nA1\n" : "";
      const CliRun run = scene.run(args, input);
      std::string shown;
      for (const auto& word : args) shown += word + " ";
      EXPECT_EQ(run.status, c.status) << shown;
      EXPECT_EQ(run.out, c.out) << shown;
      EXPECT_EQ(run.err, c.err) << shown;
    }
  }
}

// The match is marked on a terminal, and in a pipe only when asked; in a content result, in
// its text.
TEST(CliOptions, TheMatchIsHighlightedOnATerminalOrWhenAsked) {
  const OptionsScene scene;
  const std::string mark = "\x1b[01;31m\x1b[K";
  const std::string unmark = "\x1b[m\x1b[K";
  const CliRun piped = scene.run({"-d", "C:", "find", "files", "-q", "cat"});
  EXPECT_EQ(piped.out.find('\x1b'), std::string::npos);
  const CliRun asked = scene.run({"-d", "C:", "find", "files", "-q", "cat", "--color=always"});
  EXPECT_EQ(asked.out,
            "C://" + mark + "cat" + unmark + ".jpg\nC:/notes/" + mark + "Cat" + unmark + ".txt\n");
  const CliRun on_terminal = scene.run_on_terminal({"-d", "C:", "find", "files", "-q", "dog"}, "");
  EXPECT_NE(on_terminal.out.find("C:/notes/" + mark + "dog" + unmark + ".png"), std::string::npos)
      << on_terminal.out;
  const CliRun never =
      scene.run_on_terminal({"-d", "C:", "find", "files", "-q", "dog", "--color", "never"}, "");
  EXPECT_EQ(never.out.find(mark), std::string::npos);
  const CliRun content =
      scene.run({"-d", "C:", "find", "document-content", "-q", "two", "--color=always", "--regex"});
  EXPECT_EQ(content.out, "C:/docs/Report.docx\nbudget " + mark + "two" + unmark + "\n");
}

}  // namespace
}  // namespace chazhao
