/*
 * Builds the wording of command-line errors: CLI11's messages and leftover words are turned into
 * short problem texts, which one function wraps into the final line with a pointer to the right
 * help.
 */
#include "cli/usage_errors.h"

#include <CLI/Error.hpp>

namespace chazhao {

std::string usage_error_line(std::string_view problem, std::string_view command) {
  std::string help = "chazhao-cli ";
  if (!command.empty()) help.append(command).append(" ");
  return "error: " + std::string(problem) + " (see '" + help + "--help')";
}

std::string quoted_word(std::string_view word) {
  return "'" + std::string(word) + "'";
}

std::string parse_error_problem(const CLI::ParseError& error) {
  const std::string what = error.what();
  // Without a colon, find gives npos and the whole message is taken.
  const std::string option = what.substr(0, what.find(':'));
  if (error.get_name() == "ArgumentMismatch") {
    // "--query: 1 required TEXT missing": a value-taking option ended the command line.
    if (what.ends_with(" missing")) return "option " + option + " needs a value";
    // "--query: At Most 1 required but received 2"
    if (what.find("At Most") != std::string::npos) return "option " + option + " given twice";
  }
  // "Could not convert: --null = abc": a value for a flag.
  constexpr std::string_view not_converted = "Could not convert: ";
  if (error.get_name() == "ConversionError" && what.starts_with(not_converted)) {
    const std::string given = what.substr(not_converted.size());
    // The first separator splits option from value, so "--null = a = b" yields --null and the
    // value 'a = b'.
    const std::size_t equals = given.find(" = ");
    if (equals != std::string::npos) {
      return "option " + given.substr(0, equals) + " takes no value " +
             quoted_word(given.substr(equals + 3));
    }
  }
  // Errors that match no pattern above keep CLI11's own text.
  return what;
}

std::string unexpected_problem(const std::string& word, bool has_command, bool takes_query) {
  // The dash is tested first, so a mistyped option before any command is not called an unknown
  // command.
  if (word.starts_with("-")) return "unknown option " + quoted_word(word);
  if (!has_command) return "unknown command " + quoted_word(word);
  std::string problem = "unexpected argument " + quoted_word(word);
  if (takes_query) problem += ", did you mean --query " + quoted_word(word) + "?";
  return problem;
}

}  // namespace chazhao
