#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace chazhao {

// The names below the drive of a record path (C:/a\b/c.txt: a, b, c.txt; C://a: a), with
// the drive letter A to Z. nullopt when the text is not of that shape, or when it could not
// have come from the index: a name holding NUL (cut there, it would name another file), or
// a name . or .. (it would lead out of the drive's folder).
struct RecordPathNames {
  char drive;
  std::vector<std::string_view> names;
};
std::optional<RecordPathNames> record_path_names(std::string_view record_path);

}  // namespace chazhao
