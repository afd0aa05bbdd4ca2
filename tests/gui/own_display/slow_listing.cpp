/*
 * Builds one long path, then creates all its levels together: depth 2 gives slow_walk/f/f.
 */
#include "own_display/slow_listing.h"

namespace chazhao::testing {

void make_slow_chain(const std::filesystem::path& top, int depth) {
  std::filesystem::path folder = top / "slow_walk";
  for (int i = 0; i < depth; ++i) folder /= "f";
  std::filesystem::create_directories(folder);
}

}  // namespace chazhao::testing
