#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "index/packed_records.h"
#include "ui/app_state.h"
#include "ui/ui.h"

namespace chazhao {

// One subcommand of the companion: a command function of the window and what it reads from
// the command line. Adding a subcommand is adding a row to cli_commands().
struct CliCommand {
  std::string_view name;
  std::string_view summary;
  Outcome (*run)(AppState&, Ui&);
  bool takes_query = false;               // --query TEXT, else an empty query box
  bool takes_format = false;              // --format TEXT, else an empty format box
  bool takes_category = false;            // positional CATEGORY
  bool tests_names = false;               // --pinyin and --words: a search by name
  bool reads_results_from_stdin = false;  // the results area's text comes from standard input
  // What it means when the command fails without a dialog: the window keeps that silence,
  // the companion says it on standard error with the reason.
  std::string_view silent_failure = {};
  // Looks at the covered drives the start-up report finds, so that the report runs first
  // (silently, as at the window's start); a command that is that report, or that never looks
  // at them, runs alone.
  bool needs_covered_drives = true;
  // --show-unlisted: after the command, one line on standard error for each folder it could
  // not open or list, with the reason.
  bool takes_show_unlisted = false;
};

// The line --show-unlisted prints for one folder.
std::string unlisted_folder_line(const UnlistedFolder& folder);

std::span<const CliCommand> cli_commands();

// CATEGORY as the window's radio button value "1" to "10": the value itself or its name
// (folders, files, pictures, ...); nullopt for anything else.
std::optional<std::string> category_value(std::string_view category);

// The help text listing the category names with their values.
std::string category_help();

// The category names, as a usage error lists them: "one of folders, files, ...".
std::string category_list();

// A drive as given on the command line (C:, C:/, c, any case) to its root C:/; nullopt when
// it is no drive letter.
std::optional<std::string> drive_root_of(std::string_view drive);

}  // namespace chazhao
