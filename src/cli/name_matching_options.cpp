/*
 * Registers the two name-matching switches on a CLI11 app and later turns what was parsed into
 * either settings or one usage problem. Each registration appends its option to the lists in the
 * shared flags object, so it must run before parsing, and the choice is made after. The choice
 * adds up the counts of those options, then checks for repeats, for a command without name tests
 * and for a content search.
 */
#include "cli/name_matching_options.h"

#include <CLI/CLI.hpp>

#include "search/categories.h"
#include "search/search_commands.h"

namespace chazhao {

namespace {

// Sums over every app the flag was added to: once before the command and once after it gives 1 + 1
// = 2, which no single option's count would show.
std::size_t times_given(const std::vector<CLI::Option*>& places) {
  std::size_t times = 0;
  for (const CLI::Option* option : places) times += option->count();
  return times;
}

// A category value missing from the table counts as no content search, so it raises no problem
// here.
bool is_content_search(std::string_view category) {
  for (const SearchCategory& known : search_categories) {
    if (known.value == category) return known.search == program6 || known.search == program7;
  }
  return false;
}

std::string_view category_name(std::string_view category) {
  for (const SearchCategory& known : search_categories) {
    if (known.value == category) return known.name;
  }
  return category;
}

}  // namespace

void add_name_matching_flags(CLI::App& app, NameMatchingFlags& flags) {
  static const std::string pinyin_help =
      "A name also passes when the query spells a run of its characters in pinyin: each "
      "character by its initial, by the beginning or the whole of any of its readings "
      "(without tones; ü as v or u), or by itself. Not for the content searches.";
  static const std::string words_help =
      "Cut the query at spaces into words: a name passes when it passes every word (with "
      "--pinyin, each word by pinyin too). Not for the content searches.";
  flags.pinyin.push_back(app.add_flag("--pinyin", flags.given.pinyin, pinyin_help));
  flags.words.push_back(app.add_flag("--words", flags.given.words, words_help));
}

NameMatchingChoice chosen_name_matching(const NameMatchingFlags& flags, std::string_view command,
                                        bool tests_names, std::string_view category) {
  NameMatchingChoice choice;
  const std::size_t pinyin = times_given(flags.pinyin);
  const std::size_t words = times_given(flags.words);
  choice.matching = flags.given;
  // Pinyin is checked before words and the first problem ends the loop, so at most one is
  // reported.
  for (const auto& [times, option] : {std::pair{pinyin, "--pinyin"}, std::pair{words, "--words"}}) {
    if (times == 0) continue;
    if (times > 1) {
      choice.problem = std::string("option ") + option + " given twice";
    } else if (!tests_names) {
      choice.problem = std::string(command) + " takes no " + option;
    } else if (is_content_search(category)) {
      choice.problem = std::string(option) + " is for the searches by name, not " +
                       std::string(category_name(category));
    }
    if (choice.problem) return choice;
  }
  return choice;
}

}  // namespace chazhao
