// Every example the READMEs (English and Chinese), `chazhao-cli --help` in both languages and
// the manual pages chazhao-cli(1) in both languages give is run here on a small tree, and
// what it finds is checked: an example that finds nothing, or one the documents gained
// without a row below, fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_scene.h"
#include "support/environment.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::CliScene;
using testing::file_text;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words of a command as a shell cuts them: at spaces, except within double quotes.
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    if (word.starts_with('"')) {
      for (std::string more; !(word.size() > 1 && word.ends_with('"')) && in >> more;) {
        word += " " + more;
      }
      word = word.substr(1, word.size() - 2);
    }
    words.push_back(word);
  }
  return words;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines = lines_of(text);
  std::sort(lines.begin(), lines.end());
  return lines;
}

using testing::chinese_locale;
using testing::english_locale;
using testing::run_in_locale;

constexpr const char* readmes[] = {"README.md", "README.zh-CN.md"};

std::string readme_text(const char* name = "README.md") {
  return file_text(fs::path(CHAZHAO_SOURCE_DIR) / name);
}

// A README's examples: the lines of its code blocks that run the companion.
std::vector<std::string> readme_examples(const char* name) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(readme_text(name))) {
    if (line.starts_with("    chazhao-cli ")) found.push_back(line.substr(4));
  }
  return found;
}

// The commands under "Examples:" (示例: in Chinese) in --help.
std::vector<std::string> help_examples(const std::string& help) {
  std::vector<std::string> found;
  bool in_examples = false;
  for (const std::string& line : lines_of(help)) {
    if (line == "Examples:" || line == "示例:") in_examples = true;
    if (in_examples && line.starts_with("    chazhao-cli ")) found.push_back(line.substr(4));
  }
  return found;
}

#ifdef CHAZHAO_MANUAL_PAGES
// The manual pages are made only where help2man runs: the helpers of their test with them.

std::string unescaped_roff(std::string line) {
  for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) {
    line.erase(at, 1);
  }
  return line;
}

// The EXAMPLES section of a manual page, its example blocks (.EX to .EE) one entry each with
// their lines, and whether a command stands outside a block.
struct ManualExamples {
  std::vector<std::vector<std::string>> blocks;
  std::vector<std::string> loose_commands;
};

ManualExamples manual_examples(const std::string& page, const std::string& section) {
  ManualExamples found;
  bool in_section = false;
  std::optional<std::vector<std::string>> block;
  for (const std::string& line : lines_of(page)) {
    if (line.starts_with(".SH")) in_section = line == ".SH " + section;
    if (!in_section) continue;
    if (line == ".EX") {
      block.emplace();
    } else if (line == ".EE" && block) {
      found.blocks.push_back(*block);
      block.reset();
    } else if (block) {
      block->push_back(unescaped_roff(line));
    } else if (line.find("chazhao\\-cli") != std::string::npos && !line.starts_with(".\\\"")) {
      found.loose_commands.push_back(line);
    }
  }
  return found;
}

// The date field of a page's title line: `.TH NAME SECTION DATE ...`, each field quoted or not.
std::string manual_date(const std::string& page) {
  std::vector<std::string> fields;
  for (const std::string& line : lines_of(page)) {
    if (!line.starts_with(".TH ")) continue;
    std::size_t at = 4;
    while (at < line.size()) {
      if (line[at] == ' ') {
        ++at;
      } else if (line[at] == '"') {
        const std::size_t close = line.find('"', at + 1);
        fields.push_back(line.substr(at + 1, close - at - 1));
        at = close == std::string::npos ? line.size() : close + 1;
      } else {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
      }
    }
    break;
  }
  return fields.size() >= 3 ? fields[2] : std::string();
}

#endif  // CHAZHAO_MANUAL_PAGES

// The small tree the examples run on: drive C: with pictures, a PDF, and a folder named
// like the extension that holds none.
struct ExampleScene : CliScene {
  ExampleScene() {
    trees.file("c/notes/timetable.pdf");
    trees.file("c/pdfs/readme.txt");
    trees.file("c/notes/文件清单.txt");
  }
};

struct Expected {
  std::vector<std::string> lines;  // standard output of the last command, sorted
  std::string err;                 // standard error of the last command
  bool refreshes = false;          // the example builds the index itself
};

const std::string found_one = "[870,500] 完成搜索,已找到1个内容。\n";

// Every example of the documents, with what it gives on ExampleScene.
const std::map<std::string, Expected>& expected_examples() {
  static const std::map<std::string, Expected> examples = {
      {"chazhao-cli --drive C: refresh",
       {{"['C:/']目录建立中请等待......"}, "[870,500] 目录建立完成，可进行搜索!\n", true}},
      {"chazhao-cli --drive C: find files",
       {{"C://cat.jpg", "C:/notes/Cat.txt", "C:/notes/dog.png", "C:/notes/timetable.pdf",
         "C:/notes/文件清单.txt", "C:/pdfs/readme.txt"},
        "[870,500] 完成搜索,已找到6个内容。\n"}},
      {"chazhao-cli --drive C: --query cat find 3", {{"C://cat.jpg"}, found_one}},
      {"chazhao-cli --drive C: find pictures --query cat", {{"C://cat.jpg"}, found_one}},
      {"chazhao-cli --drive C: --format pdf format", {{"C:/notes/timetable.pdf"}, found_one}},
      {"chazhao-cli --drive C: format --format .pdf", {{"C:/notes/timetable.pdf"}, found_one}},
      {"chazhao-cli --drive C: find files --pinyin --query wjqd",
       {{"C:/notes/文件清单.txt"}, found_one}},
      {"chazhao-cli --drive C: find files --words --query \"pdf time\"",
       {{"C:/notes/timetable.pdf"}, found_one}},
      {"chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab",
       {{"C:/notes/timetable.pdf"}, found_one}},
      // <C:> stands for the folder of drive C:.
      {"chazhao-cli --drive C: find pictures --query cat --native", {{"<C:>/cat.jpg"}, found_one}},
      {"chazhao-cli --drive C: find files --ignore-case --query CAT",
       {{"C://cat.jpg", "C:/notes/Cat.txt"}, "[870,500] 完成搜索,已找到2个内容。\n"}},
      {"chazhao-cli --drive C: find files --limit 1", {{"C://cat.jpg"}, found_one}},
      {"chazhao-cli --drive C: find files --count", {{"6"}, ""}},
      {"chazhao-cli --drive C: find files --regex --query ^d.g", {{"C:/notes/dog.png"}, found_one}},
      {"chazhao-cli --drive C: find files --query dog --color=always",
       {{"C:/notes/\x1b[01;31m\x1b[Kdog\x1b[m\x1b[K.png"}, found_one}},
  };
  return examples;
}

// Runs an example as a shell would: commands joined by " | " read what the one before wrote.
// Every command must end with status 0; the last one's run is returned.
CliRun run_example(const CliScene& scene, const std::string& example) {
  CliRun run;
  std::string input;
  std::size_t start = 0;
  while (true) {
    const std::size_t pipe = example.find(" | ", start);
    std::vector<std::string> words = words_of(example.substr(start, pipe - start));
    EXPECT_FALSE(words.empty()) << example;
    if (words.empty()) return run;
    EXPECT_EQ(words.front(), "chazhao-cli") << example;
    words.erase(words.begin());
    run = scene.run(words, input);
    EXPECT_EQ(run.status, 0) << example << "\n" << run.err;
    if (pipe == std::string::npos) return run;
    input = run.out;
    start = pipe + 3;
  }
}

void expect_examples_known(const std::vector<std::string>& examples, const char* where) {
  EXPECT_FALSE(examples.empty()) << where << " gives no example";
  for (const std::string& example : examples) {
    EXPECT_TRUE(expected_examples().contains(example))
        << where << " gives an example no row here runs: " << example;
  }
}

TEST(CliExamples, EveryExampleFindsWhatItSays) {
  const CliScene help_scene;
  const CliRun help = run_in_locale(help_scene, english_locale, {"--help"});
  ASSERT_EQ(help.status, 0);
  const CliRun chinese_help = run_in_locale(help_scene, chinese_locale, {"--help"});
  ASSERT_EQ(chinese_help.status, 0);
  for (const char* readme : readmes) expect_examples_known(readme_examples(readme), readme);
  expect_examples_known(help_examples(help.out), "--help");
  expect_examples_known(help_examples(chinese_help.out), "--help in Chinese");
  // Both languages give the same commands, as do both READMEs.
  EXPECT_EQ(help_examples(chinese_help.out), help_examples(help.out));
  for (const auto& example : readme_examples("README.zh-CN.md")) {
    const auto english = readme_examples("README.md");
    EXPECT_NE(std::find(english.begin(), english.end(), example), english.end())
        << "README.zh-CN.md gives an example README.md does not: " << example;
  }

  std::set<std::string> documented;
  for (const char* readme : readmes) {
    for (const auto& example : readme_examples(readme)) documented.insert(example);
  }
  for (const auto& example : help_examples(help.out)) documented.insert(example);
  for (const auto& [example, expected] : expected_examples()) {
    EXPECT_TRUE(documented.contains(example)) << "no document gives " << example;
    const ExampleScene scene;
    if (!expected.refreshes) {
      ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
    }
    const CliRun run = run_example(scene, example);
    std::vector<std::string> lines = expected.lines;
    for (std::string& line : lines) {
      if (line.starts_with("<C:>")) line.replace(0, 4, (scene.trees.path / "c").string());
    }
    EXPECT_EQ(sorted_lines(run.out), lines) << example;
    EXPECT_EQ(run.err, expected.err) << example;
  }
}

#ifdef CHAZHAO_MANUAL_PAGES

// chazhao-cli(1) gives the examples of --help, each a block of its own, in English and in
// Chinese (made from the help in each language); the pages of one language carry their date
// in the same style.
TEST(CliExamples, TheManualGivesEachExampleOfTheHelpOnItsOwn) {
  struct Language {
    const char* what;
    testing::Locale locale;
    fs::path folder;  // under the staged pages
    std::string examples_section;
  };
  const Language languages[] = {{"English", english_locale, "", "EXAMPLES"},
                                {"Chinese", chinese_locale, "zh_CN", "示例"}};
  const CliScene scene;
  for (const Language& language : languages) {
    SCOPED_TRACE(language.what);
    const CliRun help = run_in_locale(scene, language.locale, {"--help"});
    ASSERT_EQ(help.status, 0);
    const fs::path pages = fs::path(CHAZHAO_MANUAL_PAGES) / language.folder;
    const std::string cli_page = file_text(pages / "chazhao-cli.1");
    const ManualExamples manual = manual_examples(cli_page, language.examples_section);
    EXPECT_EQ(manual.loose_commands, std::vector<std::string>{});
    std::vector<std::string> commands;
    for (const auto& block : manual.blocks) {
      EXPECT_EQ(block.size(), 1u) << "a block of " << block.size() << " lines";
      commands.insert(commands.end(), block.begin(), block.end());
    }
    EXPECT_EQ(commands, help_examples(help.out));
    expect_examples_known(commands, "chazhao-cli(1)");

    const std::string window_page = file_text(pages / "chazhao.1");
    EXPECT_FALSE(manual_date(cli_page).empty());
    EXPECT_EQ(manual_date(window_page), manual_date(cli_page));
  }
}

#endif

void follow_the_drive_map(const std::vector<std::string>& readme);

// Each README's drive map, followed in a home folder of the test's own: C: and D: stand for
// the two folders, and without the map C: alone is there.
TEST(CliExamples, TheReadmesDriveMapGivesTheTwoDrives) {
  for (const char* name : readmes) {
    SCOPED_TRACE(name);
    follow_the_drive_map(lines_of(readme_text(name)));
  }
}

void follow_the_drive_map(const std::vector<std::string>& readme) {
  const auto first = std::find_if(readme.begin(), readme.end(), [](const std::string& line) {
    return line.ends_with("    mkdir -p ~/.config/chazhao/drives");
  });
  ASSERT_NE(first, readme.end()) << "the README shows no drive map";
  ASSERT_GE(readme.end() - first, 3);

  const CliScene scene;  // its own drive map is set aside below
  const testing::ScratchFolder home;
  const std::optional<std::string> former_home =
      std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  testing::set_environment("XDG_CONFIG_HOME", std::nullopt);
  testing::set_environment("HOME", home.path.string());
  struct RestoreHome {
    std::optional<std::string> former;
    ~RestoreHome() { testing::set_environment("HOME", former); }
  } restore{former_home};

  const CliRun without_map = scene.run({"-d", "D:", "refresh"});
  EXPECT_EQ(without_map.status, 2);
  EXPECT_EQ(without_map.err, "error: drive not present: 'D:': no folder " +
                                 (home.path / ".config/chazhao/drives").string() +
                                 ", so C: alone is present (as /) (see 'chazhao-cli --help')\n");

  home.file("Documents/report.txt");
  home.file("Pictures/cat.jpg");
  const auto at_home = [&](const std::string& word) {
    EXPECT_TRUE(word.starts_with("~/")) << word;
    return home.path / word.substr(2);
  };
  for (auto line = first; line != first + 3; ++line) {
    const std::vector<std::string> words = words_of(*line);
    if (words.size() == 3 && words[0] == "mkdir" && words[1] == "-p") {
      fs::create_directories(at_home(words[2]));
    } else if (words.size() == 4 && words[0] == "ln" && words[1] == "-s") {
      fs::create_directory_symlink(at_home(words[2]), at_home(words[3]));
    } else {
      ADD_FAILURE() << "the drive map has a line other than mkdir -p or ln -s: " << *line;
    }
  }
  const CliRun refresh = scene.run({"-d", "C:", "-d", "D:", "refresh"});
  EXPECT_EQ(refresh.status, 0) << refresh.err;
  EXPECT_EQ(refresh.out, "['C:/', 'D:/']目录建立中请等待......\n");
  const CliRun found = scene.run({"-d", "C:", "-d", "D:", "find", "files"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(sorted_lines(found.out), (std::vector<std::string>{"C://report.txt", "D://cat.jpg"}));
}

}  // namespace
}  // namespace chazhao
