/*
 * Builds a Windows path from a recorded one: the record is split into a drive letter and names,
 * the drive is checked against the caller's table, and the names are joined as wide text.
 */
#include "platform/path_shape.h"
#include "platform/path_text.h"
#include "platform/record_path_names.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  const auto split = record_path_names(record_path);
  if (!split) return std::nullopt;
  // The table is indexed from A, so drive C looks at slot 2.
  if (!drives.by_letter[static_cast<std::size_t>(split->drive - 'A')]) return std::nullopt;
  std::wstring path{static_cast<wchar_t>(split->drive), L':', L'\\'};
  // The root already ends in a separator: D with names a and b gives D:\a\b, without names D:\.
  bool first = true;
  for (const std::string_view name : split->names) {
    if (!first) path += L'\\';
    path += wide_from_text(name);
    first = false;
  }
  return fs::path(path);
}

std::optional<std::string> native_path_text(std::string_view record_path,
                                            const DriveFolders& drives) {
  const auto path = real_path_of(record_path, drives);
  if (!path) return std::nullopt;
  return text_from_path(*path);
}

}  // namespace chazhao
