#pragma once

#include <string>
#include <string_view>

namespace CLI {
class ParseError;
}

namespace chazhao {

// A usage error as one line on standard error: "error: PROBLEM (see 'chazhao-cli --help')",
// naming the help of `command` when it is not empty.
std::string usage_error_line(std::string_view problem, std::string_view command = {});

// `word` as a usage error names it: in single quotes.
std::string quoted_word(std::string_view word);

// What CLI11 found wrong, said as the companion's own usage errors are, naming the option.
std::string parse_error_problem(const CLI::ParseError& error);

// A word of the command line nobody took: an option no one knows, or a word where a command
// (`has_command` false) or an argument should be; to a command that takes a query, a plain
// word is most likely one given without --query.
std::string unexpected_problem(const std::string& word, bool has_command, bool takes_query);

}  // namespace chazhao
