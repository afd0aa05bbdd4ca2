#pragma once

#include <filesystem>

namespace chazhao::testing {

// A chain of `depth` folders under `top`, each inside the last, that the program's walkers
// take about 50 ms to list, one after the other: a tree that takes seconds to walk, made in
// a moment. (This program's listing of folders whose path holds "slow_walk" is slowed down
// on every thread but the test's own; see slow_listing.cpp.)
void make_slow_chain(const std::filesystem::path& top, int depth);

}  // namespace chazhao::testing
