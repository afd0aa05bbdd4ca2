#pragma once

#include <string>

namespace chazhao {

// What `chazhao-cli --help` says above the options.
extern const char* const help_description;

// What it says below the commands: what a drive is on the platform the program was built
// for, the categories, and examples (chazhao-cli(1) gives the same examples, each in a
// paragraph of its own).
std::string help_footer();

}  // namespace chazhao
