// chazhao-cli: the window's commands from a shell, with their results as text.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <new>

#include "chazhao_version.h"
#include "cli/cli_commands.h"
#include "cli/cli_ui.h"
#include "index/startup_report.h"
#include "platform/allocator.h"
#include "platform/command_line.h"
#include "platform/drives.h"
#include "platform/time_zone.h"

namespace {

using namespace chazhao;

constexpr int exit_bad_usage = 2;

constexpr const char* out_of_memory = "chazhao-cli: out of memory";

constexpr const char* description =
    "文件查找 from the command line: runs the same commands as the window's buttons.\n"
    "The results area goes to standard output; each dialog goes to standard error as one\n"
    "line \"[x,y] text\". A search first reads the index files of the working directory\n"
    "silently, as the window does at start-up, to know the covered drives.\n"
    "Exit status: 0 when the command ran to its end, 1 when it stopped on a failure message\n"
    "(or could not write the index, or ran out of memory: one line on standard error says\n"
    "which), 2 for bad usage. To a terminal, control characters are shown escaped.";

std::string footer() {
  return "Drives: the links c:, d:, ... in $XDG_CONFIG_HOME/chazhao/drives/ (default\n"
         "~/.config/chazhao/drives/) name the folders that stand for the drives; without that\n"
         "folder C: is / and there is no other drive.\n" +
         category_help() +
         ".\nSee chazhao-cli COMMAND --help for the options of each command.\n"
         "Examples:\n"
         "  chazhao-cli --drive C: refresh\n"
         "  chazhao-cli --drive C: find pictures --query cat\n"
         "  chazhao-cli --drive C: format --format .pdf\n"
         "  chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab";
}

int bad_usage(const CLI::App& app, const std::string& message) {
  // The whole program's help, not that of the subcommand already chosen.
  std::cerr << "error: " << message << "\n\n"
            << app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
  return exit_bad_usage;
}

std::string read_standard_input() {
  return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  chazhao::keep_freed_memory_for_reuse();
  chazhao::read_time_zone_once();
  CLI::App app{description, "chazhao-cli"};
  app.require_subcommand(1, 1);
  app.fallthrough();
  app.failure_message(CLI::FailureMessage::help);
  app.footer(footer());
  app.set_version_flag("--version", std::string("chazhao-cli ") + CHAZHAO_VERSION,
                       "Print the version and exit");

  std::vector<std::string> drive_args;
  app.add_option("-d,--drive", drive_args,
                 "A ticked drive (C:, C:/ or c; any case). Repeat for more drives.");
  // --query and --format may stand before the command or after it.
  std::optional<std::string> query;
  std::optional<std::string> format;
  std::optional<std::string> query_before;
  std::optional<std::string> format_before;
  app.add_option("-q,--query", query_before, "The query text (default: 输入查找内容).");
  app.add_option("-f,--format", format_before, "The format text (default: 输入查找格式).");
  bool null_separated = false;
  app.add_flag("-0,--null", null_separated,
               "End each result path with a NUL instead of a line break (for xargs -0).");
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
      sub->add_option("-q,--query", query, "The query text (default: 输入查找内容).");
    }
    if (command.takes_format) {
      sub->add_option("-f,--format", format, "The format text (default: 输入查找格式).");
    }
    if (command.takes_show_unlisted) {
      sub->add_flag("--show-unlisted", show_unlisted,
                    "Afterwards, one line on standard error for each folder that could not be "
                    "opened or listed, with the reason (the window shows none).");
    }
    subcommands.emplace_back(sub, &command);
  }

  try {
    // CLI11 takes the arguments after the program's name, last first.
    std::vector<std::string> arguments = command_line_arguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : exit_bad_usage;
  }

  const CliCommand* chosen = nullptr;
  for (const auto& [sub, command] : subcommands) {
    if (sub->parsed()) chosen = command;
  }
  if (chosen == nullptr) return bad_usage(app, "no command given");

  AppState state;
  state.drives = probe_drives();
  state.open_path = [](const std::filesystem::path&) {};  // no command here opens a path

  CliInput input;
  for (const auto& given : drive_args) {
    const auto root = drive_root_of(given);
    if (!root) return bad_usage(app, "not a drive: " + given);
    if (std::find(state.drives.begin(), state.drives.end(), *root) == state.drives.end()) {
      return bad_usage(app, "drive not present: " + given);
    }
    input.drives.push_back(*root);
  }
  // Ticked drives read in letter order, each once, as the window's check boxes give them.
  std::sort(input.drives.begin(), input.drives.end());
  input.drives.erase(std::unique(input.drives.begin(), input.drives.end()), input.drives.end());
  if (chosen->takes_category && category) {
    const auto value = category_value(*category);
    if (!value) return bad_usage(app, "unknown category: " + *category);
    input.category = *value;
  }
  if (!query) query = query_before;
  if (!format) format = format_before;
  if ((query && !chosen->takes_query) || (format && !chosen->takes_format)) {
    return bad_usage(app, std::string(chosen->name) + " takes no such option");
  }
  input.null_separated = null_separated;
  if (query) input.query = *query;
  if (format) input.format = *format;
  if (chosen->reads_results_from_stdin) {
    try {
      input.results = read_standard_input();
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "%s\n", out_of_memory);
      return 1;
    }
  }

  CliUi ui(std::move(input));
  if (chosen->needs_covered_drives) {
    // The covered drives of 盘目录.pkl itself come with the search's own read of it.
    state.index_roots_in_search_read = true;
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
      for (const auto& folder : state.unlisted_folders) {
        ui.write_error_line(unlisted_folder_line(folder));
      }
    }
    if (outcome == Outcome::failed && !chosen->silent_failure.empty() && ui.dialogs_shown == 0) {
      std::string line = "chazhao-cli: " + std::string(chosen->silent_failure);
      if (error != 0) line += std::string(": ") + std::strerror(error);
      ui.write_error_line(line);
    }
    ui.flush();
    return outcome == Outcome::completed ? 0 : 1;
  } catch (const std::bad_alloc&) {
    ui.write_error_line(out_of_memory);
    return 1;
  }
}
