/*
 * Holds the table of subcommands, each row tying a name and summary to a command function and its
 * needs, and turns command-line words for categories and drives into the values those functions
 * use. Unknown words give nullopt, so the caller decides how to report them.
 */
#include "cli/cli_commands.h"

#include <array>

#include "index/refresh.h"
#include "index/startup_report.h"
#include "search/categories.h"
#include "search/search_commands.h"

namespace chazhao {

namespace {

const std::array<CliCommand, 5> commands = {{
    {.name = "refresh",
     .summary = "Build the index of the --drive drives anew (as 刷新目录).",
     .run = program1,
     .silent_failure = "cannot write the index file 盘目录.pkl",
     .needs_covered_drives = false,
     .takes_show_unlisted = true},
    {.name = "report",
     .summary = "Report the index files of the working directory (as at start-up).",
     .run = startup_report,
     .needs_covered_drives = false},
    {.name = "find",
     .summary = "Search the index in CATEGORY for --query (as 查找文件).",
     .run = program0,
     .takes_query = true,
     .takes_category = true,
     .tests_names = true},
    {.name = "format",
     .summary = "List files whose extension contains --format (as 按格式查找).",
     .run = program10,
     .takes_query = true,
     .takes_format = true,
     .tests_names = true},
    {.name = "within",
     .summary = "Keep the lines of the results read from standard input that contain --query "
                "(as 结果中查找).",
     .run = program11,
     .takes_query = true,
     .reads_results_from_stdin = true,
     .needs_covered_drives = false},
}};

}  // namespace

std::string unlisted_folder_line(const UnlistedFolder& folder) {
  return "chazhao-cli: could not list " + folder.path + ": " + folder.error.message();
}

std::span<const CliCommand> cli_commands() {
  return commands;
}

std::optional<std::string> category_value(std::string_view category) {
  for (const SearchCategory& known : search_categories) {
    if (category == known.name || category == known.value) return std::string(known.value);
  }
  return std::nullopt;
}

std::string category_help() {
  std::string help = "CATEGORY is one of:";
  for (const SearchCategory& category : search_categories) {
    help += " ";
    help += category.name;
    help += " (";
    help += category.value;
    help += ")";
  }
  return help;
}

std::string category_list() {
  std::string list = "one of";
  for (const SearchCategory& category : search_categories) {
    // "one of" is 6 characters long, so a length of 6 means that no name has been added yet and no
    // comma is due.
    list += list.size() == 6 ? " " : ", ";
    list += category.name;
  }
  return list;
}

std::optional<std::string> drive_root_of(std::string_view drive) {
  if (drive.empty() || drive.size() > 3) return std::nullopt;
  char letter = drive[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  const std::string_view rest = drive.substr(1);
  // What follows the letter must match in full: "c:" becomes "C:/", while "c:x" is refused.
  if (rest != "" && rest != ":" && rest != ":/") return std::nullopt;
  return std::string{letter, ':', '/'};
}

}  // namespace chazhao
