#pragma once

#include <string>
#include <vector>

namespace chazhao {

// The companion's arguments as program text. On Windows argv is in the ANSI code page and
// loses what it cannot hold (Chinese queries, say), so the wide command line is read instead.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace chazhao
