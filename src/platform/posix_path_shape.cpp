/*
 * Turns a recorded path into a real one: the drive letter selects a folder from `drives`, and each
 * name is appended after mapping back to raw bytes. The result is nullopt when the record doesn't
 * split or its drive has no folder.
 */
#include "platform/drives.h"
#include "platform/path_shape.h"
#include "platform/path_text.h"
#include "platform/record_path_names.h"

namespace chazhao {

namespace fs = std::filesystem;

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  const auto split = record_path_names(record_path);
  if (!split) return std::nullopt;
  // A copy, so the appends below leave `drives` unchanged. Drive 'C' reads index 2.
  auto path = drives.by_letter[static_cast<std::size_t>(split->drive - 'A')];
  if (!path) return std::nullopt;
  for (const std::string_view name : split->names) *path /= bytes_from_name(name);
  return path;
}

std::optional<std::string> native_path_text(std::string_view record_path,
                                            const DriveFolders& drives) {
  auto path = real_path_of(record_path, drives);
  if (!path) return std::nullopt;
  return std::move(*path).native();
}

}  // namespace chazhao
