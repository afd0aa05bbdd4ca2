// chazhao-cli: the window's commands from a shell, with their results as text.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <new>

#include "chazhao_version.h"
#include "cli/cli_commands.h"
#include "cli/cli_help.h"
#include "cli/cli_options.h"
#include "cli/cli_ui.h"
#include "cli/name_matching_options.h"
#include "cli/standard_streams.h"
#include "cli/usage_errors.h"
#include "index/companion_requests.h"
#include "index/startup_report.h"
#include "platform/allocator.h"
#include "platform/command_line.h"
#include "platform/drives.h"
#include "search/name_pattern.h"
#include "search/search_options.h"
#include "search/text_match.h"

namespace {

using namespace chazhao;

constexpr int exit_bad_usage = 2;

constexpr const char* out_of_memory = "chazhao-cli: out of memory";

// An omitted --query or --format is the empty text, as in a box the user cleared: a shell
// user who leaves out a filter means none (the window's boxes start with prompts instead).
constexpr const char* query_help =
    "The query text (default: empty, which every name and line holds).";
constexpr const char* format_help = "The format text (default: empty).";

int bad_usage(std::string_view problem, std::string_view command = {}) {
  std::cerr << usage_error_line(problem, command) << std::endl;
  return exit_bad_usage;
}

// CLI11 reads "-0" after a command as a negative number, a stray argument: it is --null
// wherever it is no option's value.
void spell_out_null_flag(std::vector<std::string>& arguments) {
  constexpr std::array<std::string_view, 9> taking_values = {
      "-q", "--query", "-f", "--format", "-d", "--drive", "-l", "--limit", "--color"};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--") return;
    if (arguments[i] != "-0") continue;
    const bool a_value = i > 0 && std::find(taking_values.begin(), taking_values.end(),
                                            arguments[i - 1]) != taking_values.end();
    if (!a_value) arguments[i] = "--null";
  }
}

// The N of --limit N: a whole number from 1 on, in decimal digits.
std::optional<std::size_t> limit_of(std::string_view text) {
  std::size_t number = 0;
  if (text.empty() || text.size() > 18) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  if (number == 0) return std::nullopt;
  return number;
}

}  // namespace

int main(int argc, char** argv) {
  chazhao::keep_freed_memory_for_reuse();
  chazhao::hold_closed_standard_streams();
  CLI::App app{"", "chazhao-cli"};  // its help is set below, in the language of the run
  // Exactly one command; a missing or unknown one, and any word nobody takes, is told as a
  // usage error of our own that names it.
  app.require_subcommand(1, 1);
  app.allow_extras();
  app.fallthrough();
  app.set_version_flag("--version", std::string("chazhao-cli ") + CHAZHAO_VERSION,
                       "Print the version and exit");

  std::vector<std::string> drive_args;
  // One drive each: a word after it is the command or a mistake, never a second drive.
  app.add_option("-d,--drive", drive_args,
                 "A ticked drive (C:, C:/ or c; any case). Repeat for more drives.")
      ->allow_extra_args(false);
  // --query and --format may stand before the command or after it.
  std::optional<std::string> query;
  std::optional<std::string> format;
  std::optional<std::string> query_before;
  std::optional<std::string> format_before;
  app.add_option("-q,--query", query_before, query_help);
  app.add_option("-f,--format", format_before, format_help);
  bool null_separated = false;
  app.add_flag("-0,--null", null_separated,
               "End each result path with a NUL instead of a line break (for xargs -0); "
               "with a content search, each line of text too.");
  CliOptions given;
  app.add_flag("-n,--native", given.native,
               "Print each result path as the path of the file on this system (through the "
               "drive map; on Windows with backslashes), one a shell can open.");
  app.add_flag("-i,--ignore-case", given.ignore_case,
               "Lower-case the query (and the format) as names are, so that capitals match.");
  std::optional<std::string> limit;
  app.add_option("-l,--limit", limit, "Show at most N results.")->type_name("N");
  app.add_flag("-c,--count", given.count, "Print only the number of results.");
  app.add_flag("--regex", given.regex,
               "The query is a regular expression (PCRE2), matched against the lower-case "
               "name, paragraph or cell (with --ignore-case, without regard to case).");
  app.add_option("--color", given.color,
                 "Highlight the match: auto (the default: on a terminal only), always or never.")
      ->type_name("WHEN")
      ->check(CLI::IsMember({"auto", "always", "never"}));
  NameMatchingFlags name_matching;
  add_name_matching_flags(app, name_matching);
  std::optional<std::string> category;
  bool show_unlisted = false;

  std::vector<std::pair<CLI::App*, const CliCommand*>> subcommands;
  for (const CliCommand& command : cli_commands()) {
    CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
    if (command.takes_category) {
      // Without one no radio button is chosen: the search answers with its own message.
      sub->add_option("CATEGORY", category, category_help());
    }
    if (command.takes_query) {
      sub->add_option("-q,--query", query, query_help);
    }
    if (command.takes_format) {
      sub->add_option("-f,--format", format, format_help);
    }
    if (command.tests_names) add_name_matching_flags(*sub, name_matching);
    if (command.takes_show_unlisted) {
      sub->add_flag("--show-unlisted", show_unlisted,
                    "Afterwards, one line on standard error for each folder that could not be "
                    "opened or listed, with the reason (the window shows none).");
    }
    subcommands.emplace_back(sub, &command);
  }
  // Set after the commands are added, so that their help does not repeat the footer.
  set_help_language(app, help_language());

  const CliCommand* chosen = nullptr;
  CLI::App* chosen_app = &app;
  const auto find_chosen = [&] {
    for (const auto& [sub, command] : subcommands) {
      if (sub->parsed()) {
        chosen = command;
        chosen_app = sub;
      }
    }
  };
  // The first word nobody took is the one to name: those after it may only follow from it.
  const auto first_unexpected = [&]() -> std::optional<std::string> {
    for (const CLI::App* unparsed : {chosen_app, &app}) {
      for (const std::string& word : unparsed->remaining()) {
        if (word != "--") {
          return unexpected_problem(word, chosen != nullptr,
                                    chosen != nullptr && chosen->takes_query);
        }
      }
    }
    return std::nullopt;
  };
  try {
    // CLI11 takes the arguments after the program's name, last first.
    std::vector<std::string> arguments = command_line_arguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    spell_out_null_flag(arguments);
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    find_chosen();
    const std::string_view name = chosen != nullptr ? chosen->name : std::string_view();
    if (error.get_name() == "RequiredError") {
      // No command (the only requirement): a word in its place is named.
      return bad_usage(first_unexpected().value_or("no command given"));
    }
    return bad_usage(parse_error_problem(error), name);
  }
  find_chosen();
  const std::string_view name = chosen->name;
  if (const auto problem = first_unexpected()) return bad_usage(*problem, name);

  CompanionRequests requests;
  AppState state;
  state.companion = &requests;
  state.drives = probe_drives();
  state.open_path = [](const std::filesystem::path&) {};  // no command here opens a path

  CliInput input;
  for (const auto& given : drive_args) {
    const auto root = drive_root_of(given);
    if (!root) return bad_usage("not a drive: " + quoted_word(given));
    if (std::find(state.drives.begin(), state.drives.end(), *root) == state.drives.end()) {
      std::string problem = "drive not present: " + quoted_word(given);
      const std::string reason = drive_absence_reason((*root)[0]);
      if (!reason.empty()) problem += ": " + reason;
      return bad_usage(problem);
    }
    input.drives.push_back(*root);
  }
  // Ticked drives read in letter order, each once, as the window's check boxes give them.
  std::sort(input.drives.begin(), input.drives.end());
  input.drives.erase(std::unique(input.drives.begin(), input.drives.end()), input.drives.end());
  if (chosen->takes_category) {
    if (!category) return bad_usage("no CATEGORY given: " + category_list(), name);
    const auto value = category_value(*category);
    if (!value) return bad_usage("unknown category " + quoted_word(*category), name);
    input.category = *value;
  }
  if (!query) query = query_before;
  if (!format) format = format_before;
  if (query && !chosen->takes_query)
    return bad_usage(std::string(name) + " takes no --query", name);
  if (format && !chosen->takes_format) {
    return bad_usage(std::string(name) + " takes no --format", name);
  }
  if (limit) {
    const auto number = limit_of(*limit);
    if (!number) {
      return bad_usage("option --limit needs a whole number from 1, not " + quoted_word(*limit),
                       name);
    }
    given.limit = *number;
  }
  // The options of a search name no other command.
  for (const auto& [used, option] : {std::pair{given.native, "--native"},
                                     {given.ignore_case, "--ignore-case"},
                                     {given.limit != 0, "--limit"},
                                     {given.count, "--count"},
                                     {given.regex, "--regex"},
                                     {given.color != "auto", "--color"}}) {
    if (used && !chosen->takes_query) {
      return bad_usage(std::string(name) + " takes no " + option, name);
    }
  }
  const NameMatchingChoice matching =
      chosen_name_matching(name_matching, name, chosen->tests_names, input.category);
  if (matching.problem) return bad_usage(*matching.problem, name);
  requests.name_matching = matching.matching;
  if (given.regex && (matching.matching.pinyin || matching.matching.words)) {
    return bad_usage("--regex takes the query as a pattern: not with --pinyin or --words", name);
  }
  input.null_separated = null_separated;
  if (query) input.query = *query;
  if (format) input.format = *format;
  SearchOptions search;
  search.limit = given.limit;
  search.count_only = given.count;
  if (given.regex) {
    auto compiled = compile_name_pattern(input.query, given.ignore_case);
    if (const auto* error = std::get_if<PatternError>(&compiled)) {
      return bad_usage("bad regular expression at character " + std::to_string(error->offset + 1) +
                           ": " + error->message,
                       name);
    }
    search.pattern = std::get<std::shared_ptr<const NamePattern>>(std::move(compiled));
  } else if (given.ignore_case) {
    input.query = to_lower_full(input.query);
  }
  if (given.ignore_case) input.format = to_lower_full(input.format);
  requests.search = &search;
  input.native = given.native;
  input.count_only = given.count;
  input.color = given.color;
  input.highlight_query = input.query;
  input.highlight_pattern = search.pattern;
  input.highlight_whole_line = chosen->reads_results_from_stdin;
  input.content_search = input.category == "5" || input.category == "6";
  input.lines_before_text = input.category == "6" ? 1 : 0;
  if (chosen->reads_results_from_stdin) {
    try {
      StandardInput read = read_standard_input();
      if (read.error != 0) {
        // Nothing read is no empty area: the command did not get its input.
        std::fprintf(stderr, "chazhao-cli: cannot read standard input: %s\n",
                     std::strerror(read.error));
        return 1;
      }
      input.results = std::move(read.text);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s\n", out_of_memory);
      return 1;
    }
  }

  CliUi ui(std::move(input));
  if (chosen->needs_covered_drives) {
    // The covered drives of 盘目录.pkl itself come with the search's own read of it.
    requests.index_roots_in_search_read = true;
    ui.swallow_dialogs = true;
    try {
      startup_report(state, ui);
    } catch (const std::bad_alloc&) {
      // As in the window, the report ends and the command still runs.
    }
    ui.swallow_dialogs = false;
  }
  try {
    errno = 0;
    const Outcome outcome = chosen->run(state, ui);
    const int error = errno;
    if (show_unlisted) {
      for (const auto& folder : requests.unlisted_folders) {
        ui.write_error_line(unlisted_folder_line(folder));
      }
    }
    if (outcome == Outcome::failed && !chosen->silent_failure.empty() && ui.dialogs_shown == 0) {
      std::string line = "chazhao-cli: " + std::string(chosen->silent_failure);
      if (error != 0) line += std::string(": ") + std::strerror(error);
      ui.write_error_line(line);
    }
    if (requests.results_counted) ui.write_result_count(*requests.results_counted);
    ui.flush();
    // Results that never arrived are no success, whatever the command found.
    if (ui.report_failed_write()) return 1;
    return outcome == Outcome::completed ? 0 : 1;
  } catch (const std::bad_alloc&) {
    ui.write_error_line(out_of_memory);
    return 1;
  }
}
