/*
 * Builds the help texts in English or Chinese and puts them into a CLI11 app. Each text is a pair
 * of both languages: the long ones are picked by language through in(), while the short ones are
 * looked up by their English wording and replaced in the app. The language comes from the locale
 * variables, and on Windows from the display language when none of them is set. set_help_language
 * changes only the options and commands that exist when it is called, so it has to run after they
 * are added and before help is printed.
 */
#include "cli/cli_help.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <vector>

#include "cli/cli_commands.h"
#include "search/categories.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace chazhao {

namespace {

// One text of the help in both languages.
struct HelpText {
  // In option_texts() this is also the lookup key, compared byte for byte, so a changed space or
  // full stop already loses the translation.
  std::string english;
  std::string chinese;
};

// Returns a reference into `text`, which must therefore outlive the result; the texts passed in
// this file last as long as the program.
const std::string& in(HelpLanguage language, const HelpText& text) {
  return language == HelpLanguage::chinese ? text.chinese : text.english;
}

// Each build describes the drives of its own platform.
#ifdef _WIN32
const HelpText drives_help = {
    "Drives: the drive letters of this computer, C:, D:, ..., as Explorer shows them (mapped\n"
    "network drives too); a drive that holds no medium is not present.",
    "硬盘：本机的盘符 C:、D:……，与资源管理器中显示的相同（映射的网络驱动器也算）；\n"
    "没有放入介质的驱动器不算在内。"};
#else
const HelpText drives_help = {
    "Drives: a drive is a folder. The links c:, d:, ... in $XDG_CONFIG_HOME/chazhao/drives/\n"
    "(default ~/.config/chazhao/drives/) name the folders that stand for C:, D:, ...;\n"
    "without that folder C: is / (the whole file system) and there is no other drive.",
    "硬盘：每个硬盘是一个文件夹。$XDG_CONFIG_HOME/chazhao/drives/（默认为\n"
    "~/.config/chazhao/drives/）中的链接 c:、d:…… 指向代表 C:、D:…… 的文件夹；\n"
    "没有这个文件夹时，C: 就是 /（整个文件系统），也没有别的硬盘。"};
#endif

// Goes to the top-level app only. The commands get their descriptions from option_texts(), through
// translate_options.
const HelpText description_help = {
    "文件查找 from the command line: runs the same commands as the window's buttons.\n"
    "The results area goes to standard output; each dialog goes to standard error as one\n"
    "line \"[x,y] text\". A search first reads the index files of the working directory\n"
    "silently, as the window does at start-up, to know the covered drives. An omitted\n"
    "--query or --format is empty, like a cleared box: every name holds the empty query.\n"
    "Exit status: 0 when the command ran to its end, 1 when it stopped on a failure message\n"
    "(or could not write the index, read standard input or write its output, or ran out of\n"
    "memory: one line on standard error says which), 2 for bad usage. To a terminal, control\n"
    "characters are shown escaped.\n"
    "Every option may stand before the command or after it.",
    "文件查找的命令行版：运行与窗口中各个按钮相同的命令。\n"
    "结果区的内容写到标准输出；每个对话框写到标准错误，各占一行“[x,y] 文字”。\n"
    "查找之前，先像窗口启动时那样静默读取工作目录中的目录文件，\n"
    "以得知哪些硬盘已建立目录。\n"
    "省略 --query 或 --format 时其内容为空，如同清空的输入框：\n"
    "每个名称都包含空的查找内容。\n"
    "退出状态：命令执行到底为 0，因提示失败而停止为 1，用法错误为 2；\n"
    "无法写入目录文件、无法读取标准输入、无法写出结果或内存不足时也是 1，\n"
    "标准错误中有一行说明原因。\n"
    "输出到终端时，控制字符以转义形式显示。\n"
    "每个选项都可以放在命令之前或之后。"};

const HelpText commands_help = {"See chazhao-cli COMMAND --help for the options of each command.",
                                "各命令的选项请用 chazhao-cli 命令 --help 查看。"};

// Every example here is also in the manual pages and is run by the companion's tests, in
// both languages.
const HelpText examples_help = {
    "Examples:\n"
    "  Build the index of drive C: in the working directory:\n"
    "    chazhao-cli --drive C: refresh\n"
    "  List the pictures on C: whose names hold \"cat\":\n"
    "    chazhao-cli --drive C: find pictures --query cat\n"
    "  List the files on C: whose names spell \"wjqd\" in pinyin initials (文件清单):\n"
    "    chazhao-cli --drive C: find files --pinyin --query wjqd\n"
    "  List the files on C: whose names hold both \"pdf\" and \"time\", in any order:\n"
    "    chazhao-cli --drive C: find files --words --query \"pdf time\"\n"
    "  List every file on C: whose extension holds \".pdf\":\n"
    "    chazhao-cli --drive C: format --format .pdf\n"
    "  Of the files on C: whose names hold \"a\", keep the lines that hold \"ab\":\n"
    "    chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab\n"
    "  The pictures on C: named \"cat\", as paths a shell can open (add -0 for xargs -0):\n"
    "    chazhao-cli --drive C: find pictures --query cat --native\n"
    "  The files on C: whose names hold \"CAT\" in any case:\n"
    "    chazhao-cli --drive C: find files --ignore-case --query CAT\n"
    "  The first file on C: only:\n"
    "    chazhao-cli --drive C: find files --limit 1\n"
    "  How many files there are on C:\n"
    "    chazhao-cli --drive C: find files --count\n"
    "  The files on C: whose lower-case names start with d, any character, then g:\n"
    "    chazhao-cli --drive C: find files --regex --query ^d.g\n"
    "  The files on C: whose names hold \"dog\", the match highlighted even in a pipe:\n"
    "    chazhao-cli --drive C: find files --query dog --color=always",
    "示例:\n"
    "  在工作目录中建立 C: 盘的目录：\n"
    "    chazhao-cli --drive C: refresh\n"
    "  列出 C: 盘上名称包含“cat”的图片：\n"
    "    chazhao-cli --drive C: find pictures --query cat\n"
    "  列出 C: 盘上名称的拼音首字母为“wjqd”的文件（如“文件清单”）：\n"
    "    chazhao-cli --drive C: find files --pinyin --query wjqd\n"
    "  列出 C: 盘上名称同时包含“pdf”和“time”（不论先后）的文件：\n"
    "    chazhao-cli --drive C: find files --words --query \"pdf time\"\n"
    "  列出 C: 盘上扩展名包含“.pdf”的所有文件：\n"
    "    chazhao-cli --drive C: format --format .pdf\n"
    "  在 C: 盘上名称包含“a”的文件中，只保留包含“ab”的行：\n"
    "    chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab\n"
    "  列出 C: 盘上名称为“cat”的图片，给出 shell 能打开的路径（供 xargs -0 使用时加 -0）：\n"
    "    chazhao-cli --drive C: find pictures --query cat --native\n"
    "  列出 C: 盘上名称包含“CAT”（不论大小写）的文件：\n"
    "    chazhao-cli --drive C: find files --ignore-case --query CAT\n"
    "  只列出 C: 盘上的第一个文件：\n"
    "    chazhao-cli --drive C: find files --limit 1\n"
    "  C: 盘上有多少个文件：\n"
    "    chazhao-cli --drive C: find files --count\n"
    "  列出 C: 盘上小写名称以 d 开头、接任意一个字符、再接 g 的文件：\n"
    "    chazhao-cli --drive C: find files --regex --query ^d.g\n"
    "  列出 C: 盘上名称包含“dog”的文件，即使输出到管道也突出显示匹配部分：\n"
    "    chazhao-cli --drive C: find files --query dog --color=always"};

// The counterpart of category_help(), with each category's caption added after its value. It ends
// without a full stop because help_footer adds one, while the row in option_texts() uses the text
// as it is.
std::string chinese_category_help() {
  std::string help = "CATEGORY 为以下之一：";
  bool first = true;
  for (const SearchCategory& category : search_categories) {
    if (!first) help += "、";
    first = false;
    help += category.name;
    help += "（";
    help += category.value;
    help += "，";
    help += category.caption;
    help += "）";
  }
  return help;
}

// The help texts of the options, positionals and commands, by their English text as the
// program gives it. A new option's help text gets its row here; one without a row stays
// English in the Chinese help (the companion's tests find it).
const std::vector<HelpText>& option_texts() {
  // Built on the first call and kept until the program ends, so chinese_of can hand out references
  // into it. One key is the result of category_help() rather than a literal: the description of
  // the CATEGORY positional has to be that same string to be found.
  static const std::vector<HelpText> texts = {
      // CLI11's own flag.
      {"Print this help message and exit", "显示本帮助并退出"},
      {"Print the version and exit", "显示版本并退出"},
      {"A ticked drive (C:, C:/ or c; any case). Repeat for more drives.",
       "勾选的硬盘（C:、C:/ 或 c，大小写均可）。勾选多个硬盘时重复此选项。"},
      {"The query text (default: empty, which every name and line holds).",
       "查找内容（默认为空：每个名称、每一行都包含空的查找内容）。"},
      {"The format text (default: empty).", "查找格式（默认为空）。"},
      {"End each result path with a NUL instead of a line break (for xargs -0); "
       "with a content search, each line of text too.",
       "每个结果路径以 NUL 字符结尾，而不是换行（供 xargs -0 使用）；"
       "内容查找时，每行文字也是如此。"},
      {"Print each result path as the path of the file on this system (through the "
       "drive map; on Windows with backslashes), one a shell can open.",
       "把每个结果路径写成本系统上该文件的路径（经由硬盘映射；在 Windows 上用反斜杠），"
       "shell 可以直接打开。"},
      {"Lower-case the query (and the format) as names are, so that capitals match.",
       "像名称一样把查找内容（和查找格式）转为小写，使大写字母也能匹配。"},
      {"Show at most N results.", "最多显示 N 个结果。"},
      {"A name also passes when the query spells a run of its characters in pinyin: each "
       "character by its initial, by the beginning or the whole of any of its readings "
       "(without tones; ü as v or u), or by itself. Not for the content searches.",
       "查找内容用拼音拼出名称中一段连续的字符时，该名称也算匹配：每个字符可以用它的首字母、"
       "任一读音的开头或全拼（不带声调；ü 写作 v 或 u），或者用字符本身。不用于内容查找。"},
      {"Cut the query at spaces into words: a name passes when it passes every word (with "
       "--pinyin, each word by pinyin too). Not for the content searches.",
       "把查找内容按空格分成若干词：名称与每个词都匹配时才算匹配（加 --pinyin 时，"
       "每个词也可以用拼音）。不用于内容查找。"},
      {"Print only the number of results.", "只输出结果的个数。"},
      {"The query is a regular expression (PCRE2), matched against the lower-case "
       "name, paragraph or cell (with --ignore-case, without regard to case).",
       "查找内容是正则表达式（PCRE2），与小写的名称、段落或单元格匹配"
       "（加 --ignore-case 时不区分大小写）。"},
      {"Highlight the match: auto (the default: on a terminal only), always or never.",
       "突出显示匹配部分：auto（默认，仅在终端上）、always 或 never。"},
      {"Afterwards, one line on standard error for each folder that could not be opened or "
       "listed, with the reason (the window shows none).",
       "命令结束后，每个无法打开或列出的文件夹在标准错误中写一行，并说明原因（窗口不显示这些）。"},
      {category_help(), chinese_category_help()},
      // The commands.
      {"Build the index of the --drive drives anew (as 刷新目录).",
       "为 --drive 指定的硬盘重新建立目录（同“刷新目录”按钮）。"},
      {"Report the index files of the working directory (as at start-up).",
       "报告工作目录中的目录文件（同窗口启动时）。"},
      {"Search the index in CATEGORY for --query (as 查找文件).",
       "按类别 CATEGORY 在目录中查找 --query（同“查找文件”按钮）。"},
      {"List files whose extension contains --format (as 按格式查找).",
       "列出扩展名包含 --format 的文件（同“按格式查找”按钮）。"},
      {"Keep the lines of the results read from standard input that contain --query "
       "(as 结果中查找).",
       "从标准输入读入结果，只保留包含 --query 的行（同“结果中查找”按钮）。"},
  };
  return texts;
}

// CLI11's labels. Placeholders such as TEXT stay: CLI11 aligns the columns by bytes.
const std::vector<HelpText>& label_texts() {
  // The English side must be CLI11's own label name, capitals included, since the formatter looks
  // its labels up by that name.
  static const std::vector<HelpText> texts = {
      {"Usage", "用法"},       {"OPTIONS", "选项"},         {"SUBCOMMAND", "命令"},
      {"SUBCOMMANDS", "命令"}, {"Positionals", "位置参数"}, {"REQUIRED", "必需"},
      {"Env", "环境变量"},     {"Needs", "需要"},           {"Excludes", "不能与之同用"},
  };
  return texts;
}

// Searches the rows in order and returns the first match. Without a match it returns the argument
// itself, so the result must not be kept longer than the string passed in. This also makes a
// second translation harmless: a Chinese text matches no English key and comes back unchanged.
const std::string& chinese_of(const std::string& english) {
  for (const HelpText& text : option_texts()) {
    if (text.english == english) return text.chinese;
  }
  return english;
}

void translate_options(CLI::App& app) {
  // CLI11 counts positionals among the options, so this loop covers CATEGORY too.
  for (CLI::Option* option : app.get_options()) {
    option->description(chinese_of(option->get_description()));
    // Only this group name is replaced. Other groups keep theirs, and an option with an empty
    // group, which CLI11 leaves out of the help, stays hidden.
    if (option->get_group() == "Options") option->group("选项");
  }
  // The filter that accepts everything is needed: without one, get_subcommands returns only the
  // commands found on the parsed command line, which is none before parsing.
  for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    command->description(chinese_of(command->get_description()));
    if (command->get_group() == "Subcommands") command->group("命令");
    // The command's own description was set just above; the recursion handles its options and any
    // commands nested in it.
    translate_options(*command);
  }
}

#ifdef _WIN32
bool display_language_is_chinese() {
  const LANGID language = GetUserDefaultUILanguage();
  // The primary language has to be tested first, because sublanguage numbers are reused from one
  // language to another and mean nothing alone.
  if (PRIMARYLANGID(language) != LANG_CHINESE) return false;
  const WORD territory = SUBLANGID(language);
  // Simplified Chinese only, in line with help_language_of_locale, which takes zh_CN and zh_SG but
  // not zh_TW. Other Chinese variants get the English help.
  return territory == SUBLANG_CHINESE_SIMPLIFIED || territory == SUBLANG_CHINESE_SINGAPORE;
}
#endif

}  // namespace

HelpLanguage help_language_of_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = locale.find_first_of(".@");
  // "zh_CN.UTF-8" is cut at position 5 to "zh_CN". With neither mark present, `end` is npos and
  // substr keeps the whole string.
  const std::string_view name = locale.substr(0, end);
  // Whole names are compared, with regard to case: "zh_TW" and "ZH_cn" both give English, as does
  // an empty locale.
  if (name == "zh" || name == "zh_CN" || name == "zh_SG") return HelpLanguage::chinese;
  return HelpLanguage::english;
}

HelpLanguage help_language() {
  // The order is the precedence POSIX gives these variables for messages: LC_ALL overrides
  // LC_MESSAGES, which overrides LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first variable that is set and not empty decides alone, even when it leads to English:
    // with LC_ALL=C and LANG=zh_CN.UTF-8 the help is English. On Windows such a value also keeps
    // the display language from being asked.
    if (value != nullptr && *value != '\0') return help_language_of_locale(value);
  }
#ifdef _WIN32
  if (display_language_is_chinese()) return HelpLanguage::chinese;
#endif
  return HelpLanguage::english;
}

// Joins the drives, the categories, the pointer to each command's help and the examples, with a
// blank line between them.
std::string help_footer(HelpLanguage language) {
  const std::string category =
      language == HelpLanguage::chinese ? chinese_category_help() + "。" : category_help() + ".";
  return in(language, drives_help) + "\n\n" + category + "\n\n" + in(language, commands_help) +
         "\n\n" + in(language, examples_help);
}

// Switching goes one way for the short texts: a later call with English resets the description and
// the footer, but options, commands and labels already turned into Chinese stay so.
void set_help_language(CLI::App& app, HelpLanguage language) {
  app.description(in(language, description_help));
  app.footer(help_footer(language));
  // The options and commands carry English texts from the start, so nothing else needs replacing.
  if (language == HelpLanguage::english) return;
  for (const HelpText& label : label_texts()) {
    // The labels belong to the formatter, not to single options. CLI11 hands a command its
    // parent's formatter when the command is added, so the labels set here show in the commands'
    // help as well.
    app.get_formatter()->label(label.english, label.chinese);
  }
  translate_options(app);
}

}  // namespace chazhao
