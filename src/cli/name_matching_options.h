#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/companion_requests.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace chazhao {

// --pinyin and --words, which may stand before the command or after it (each once).
struct NameMatchingFlags {
  NameMatching given;  // a value given to a flag (--words=abc) is a usage error of CLI11's
  std::vector<CLI::Option*> pinyin;
  std::vector<CLI::Option*> words;
};

// Adds both flags to `app` (the companion itself, or a command that searches by name).
void add_name_matching_flags(CLI::App& app, NameMatchingFlags& flags);

// What the flags ask for, or the usage problem they make: one given twice, or given to a
// command that tests no names (`tests_names` false, with `command` its name) or to a content
// search (`category` its value, "5" or "6").
struct NameMatchingChoice {
  NameMatching matching;
  std::optional<std::string> problem;
};
NameMatchingChoice chosen_name_matching(const NameMatchingFlags& flags, std::string_view command,
                                        bool tests_names, std::string_view category);

}  // namespace chazhao
