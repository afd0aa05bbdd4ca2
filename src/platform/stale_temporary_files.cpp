/*
 * Walks one folder, without descending, and hands regular files that bear the temporary prefix and
 * were last written before `started` to remove_if_writer_gone, which has the last word.
 */
#include <string_view>
#include <system_error>

#include "platform/file_io.h"

namespace chazhao {

void remove_stale_temporary_files(const std::filesystem::path& folder,
                                  std::filesystem::file_time_type started) {
  namespace fs = std::filesystem;
  const fs::path prefix{std::string(temporary_file_prefix)};
  const auto& prefix_native = prefix.native();
  std::error_code error;
  fs::directory_iterator entries(folder.empty() ? fs::path(".") : folder, error);
  // A folder that cannot be opened or read further ends the loop quietly.
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    const fs::path& path = entries->path();
    const fs::path name = path.filename();
    if (name.native().compare(0, prefix_native.size(), prefix_native) != 0) continue;
    std::error_code ignored;
    if (!entries->is_regular_file(ignored)) continue;
    const auto written = fs::last_write_time(path, ignored);
    // A file whose time cannot be read stays.
    if (!ignored && written < started) remove_if_writer_gone(path);
  }
}

}  // namespace chazhao
