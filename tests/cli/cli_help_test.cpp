// The language of --help: which locale settings give Chinese, and that the Chinese help is
// Chinese throughout, the help of every command included.

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_scene.h"

namespace chazhao {
namespace {

using testing::CliRun;
using testing::CliScene;
using testing::Locale;
using testing::run_in_locale;

const std::string chinese_start = "文件查找的命令行版";
const std::string english_start = "文件查找 from the command line";

TEST(CliHelp, SimplifiedChineseLocalesGiveTheChineseHelp) {
  struct Case {
    Locale locale;
    bool chinese;
  };
  const Case cases[] = {
      {{std::nullopt, std::nullopt, "zh_CN.UTF-8"}, true},
      {{std::nullopt, std::nullopt, "zh_CN.utf8"}, true},
      {{std::nullopt, std::nullopt, "zh_CN.GB18030"}, true},
      {{std::nullopt, std::nullopt, "zh_CN"}, true},
      {{std::nullopt, std::nullopt, "zh_CN@pinyin"}, true},
      {{std::nullopt, std::nullopt, "zh_SG.UTF-8"}, true},
      {{std::nullopt, std::nullopt, "zh"}, true},
      // Traditional script, other languages, no locale at all.
      {{std::nullopt, std::nullopt, "zh_TW.UTF-8"}, false},
      {{std::nullopt, std::nullopt, "zh_HK.UTF-8"}, false},
      {{std::nullopt, std::nullopt, "zh_CNX.UTF-8"}, false},
      {{std::nullopt, std::nullopt, "en_US.UTF-8"}, false},
      {{std::nullopt, std::nullopt, "C.UTF-8"}, false},
      {{std::nullopt, std::nullopt, std::nullopt}, false},
      // LC_ALL before LC_MESSAGES before LANG; an empty one counts as not set.
      {{"C", std::nullopt, "zh_CN.UTF-8"}, false},
      {{"zh_CN.UTF-8", std::nullopt, "en_US.UTF-8"}, true},
      {{"", std::nullopt, "zh_CN.UTF-8"}, true},
      {{std::nullopt, "zh_CN.UTF-8", "en_US.UTF-8"}, true},
      {{std::nullopt, "en_US.UTF-8", "zh_CN.UTF-8"}, false},
      {{"en_US.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8"}, false},
      {{std::nullopt, "", "zh_CN.UTF-8"}, true},
  };
  const CliScene scene;
  for (const Case& c : cases) {
    const std::string what = "LC_ALL=" + c.locale.lc_all.value_or("(unset)") +
                             " LC_MESSAGES=" + c.locale.lc_messages.value_or("(unset)") +
                             " LANG=" + c.locale.lang.value_or("(unset)");
    const CliRun help = run_in_locale(scene, c.locale, {"--help"});
    EXPECT_EQ(help.status, 0) << what;
    EXPECT_EQ(help.out.rfind(c.chinese ? chinese_start : english_start, 0), 0u) << what << "\n"
                                                                                << help.out;
  }
}

// Four words of Latin letters in a row, the way an English sentence runs; option names,
// placeholders and example commands have no such run.
bool holds_english(const std::string& line) {
  static const std::regex english("[A-Za-z]+[,.;:]? [A-Za-z]+[,.;:]? [A-Za-z]+[,.;:]? [A-Za-z]+");
  return std::regex_search(line, english);
}

// Every text of the Chinese help is Chinese: a help text without a translation (an option
// added since, its row missing) shows here in English.
TEST(CliHelp, TheChineseHelpOfEveryCommandHoldsNoEnglishText) {
  const CliScene scene;
  // The commands, as the English help lists them.
  const CliRun english = run_in_locale(scene, testing::english_locale, {"--help"});
  std::vector<std::vector<std::string>> helps = {{"--help"}};
  std::istringstream listing(english.out);
  bool in_commands = false;
  for (std::string line; std::getline(listing, line);) {
    if (line.empty()) in_commands = false;
    if (in_commands) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      helps.push_back({command, "--help"});
    }
    if (line == "Subcommands:") in_commands = true;
  }
  EXPECT_GE(helps.size(), 6u) << english.out;
  for (const std::vector<std::string>& args : helps) {
    const CliRun help = run_in_locale(scene, testing::chinese_locale, args);
    ASSERT_EQ(help.status, 0) << args.front();
    EXPECT_NE(help.out.find("用法: chazhao-cli"), std::string::npos) << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      // The examples' commands are the same in both languages.
      if (line.starts_with("    chazhao-cli ")) continue;
      EXPECT_FALSE(holds_english(line)) << args.front() << ": " << line;
    }
  }
  // The check itself finds the English help.
  EXPECT_TRUE(holds_english(english.out));
}

}  // namespace
}  // namespace chazhao
