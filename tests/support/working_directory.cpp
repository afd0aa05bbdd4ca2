/*
 * Lists the names in the current folder as one string that tests can compare.
 */
#include "support/working_directory.h"

#include <set>

namespace chazhao::testing {

std::string folder_listing() {
  // The set sorts the names, since directory order is unspecified: files b and a give "a b ".
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace(name.begin(), name.end());
  }
  std::string listing;
  for (const auto& name : names) listing += name + " ";
  return listing;
}

}  // namespace chazhao::testing
