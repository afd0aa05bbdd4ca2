#pragma once

#include <cstddef>
#include <string>

namespace chazhao {

// The companion's options beyond the window's boxes, as the command line gives them; each may
// stand before the command or after it.
struct CliOptions {
  bool native = false;         // -n: result paths as this system's paths
  bool ignore_case = false;    // -i: the query and format lower-cased as names are
  std::size_t limit = 0;       // -l N: at most N results (0: all)
  bool count = false;          // -c: only the number of results
  bool regex = false;          // --regex: the query is a regular expression
  std::string color = "auto";  // --color: auto, always or never
};

}  // namespace chazhao
