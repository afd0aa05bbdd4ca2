/*
 * Splits a record path into its drive letter and the names below it without copying: the names are
 * views into the caller's text, which must outlive them.
 */
#include "platform/record_path_names.h"

namespace chazhao {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<RecordPathNames> record_path_names(std::string_view record_path) {
  if (record_path.size() < 3 || record_path[0] < 'A' || record_path[0] > 'Z' ||
      record_path[1] != ':' || record_path[2] != '/') {
    return std::nullopt;
  }
  if (record_path.find('\0') != std::string_view::npos) return std::nullopt;
  RecordPathNames split{.drive = record_path[0], .names = {}};
  std::size_t pos = 3;
  while (pos < record_path.size()) {
    // Runs of separators and a trailing one are skipped here, so no empty name is stored:
    // "C:/a//b/" gives a and b.
    if (is_separator(record_path[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < record_path.size() && !is_separator(record_path[end])) ++end;
    const std::string_view name = record_path.substr(pos, end - pos);
    if (name == "." || name == "..") return std::nullopt;
    split.names.push_back(name);
    pos = end;
  }
  return split;
}

}  // namespace chazhao
