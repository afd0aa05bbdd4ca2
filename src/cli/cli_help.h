#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// What `chazhao-cli --help` says above the options.
extern const char* const help_description;

// What it says below the commands: what a drive is on the platform the program was built
// for, the categories, and examples (chazhao-cli(1) gives the same examples, each in a
// paragraph of its own).
std::string help_footer();

// A usage error as one line on standard error: "error: PROBLEM (see 'chazhao-cli --help')",
// naming the help of `command` when it is not empty.
std::string usage_error_line(std::string_view problem, std::string_view command = {});

// `word` as a usage error names it: in single quotes.
std::string quoted_word(std::string_view word);

}  // namespace chazhao
