#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace chazhao {

// The whole content of a regular file, read in one go; nullopt when it is missing, is not a
// regular file, or cannot be read to the end.
std::optional<std::vector<char>> read_whole_file(const std::filesystem::path& file);

// Takes the next piece of a file being written; false once the write has failed.
using ContentSink = std::function<bool(std::string_view piece)>;

// Puts new content in place as `file`: writes a new file beside it, flushes it to disk and
// only then moves it over the old one, so that a crash or a full disk leaves either the former
// file or the new one, never a mix. `produce` hands the content to the sink piece by piece and
// says whether it is complete. False when that failed; the former file is then untouched and
// nothing is left behind.
// The new file gets the permissions of a new file, or with `kept_from_former` those of the
// file it replaces where there is one (a setting the user may have narrowed); a failure to
// carry them over is a failed replace. On Windows a file that can be replaced has no
// permissions of its own to carry.
enum class NewFilePermissions { fresh, kept_from_former };
bool replace_file_atomically(const std::filesystem::path& file,
                             const std::function<bool(const ContentSink&)>& produce,
                             NewFilePermissions permissions = NewFilePermissions::fresh);

inline bool replace_file_atomically(const std::filesystem::path& file, std::string_view content,
                                    NewFilePermissions permissions = NewFilePermissions::fresh) {
  return replace_file_atomically(
      file, [content](const ContentSink& sink) { return sink(content); }, permissions);
}

// The new file is named with this prefix and never with the target's own name: start-up
// takes any name that holds the index file's name for an index. The name goes on with the
// writer's process id.
//
// Its writer holds a lock on it from before anyone can see it until it has taken the target's
// place or is removed: an advisory lock (flock) on POSIX, a lock of the whole file (LockFileEx)
// on Windows. While the lock is held the writer is alive, however long ago it last wrote.
inline constexpr std::string_view temporary_file_prefix = ".chazhao-new-";

// Removes the file at `temporary` when no writer holds its lock any more, taking the lock
// itself while it removes it; false where a writer holds it or it cannot be removed.
bool remove_if_writer_gone(const std::filesystem::path& temporary);

// Removes the files in `folder` named with temporary_file_prefix that were last written before
// `started` and whose writer is gone: what a writer that was killed left behind. Ones that
// cannot be removed stay, and so does every one still being written, or flushed to disk, by a
// refresh of this process or another.
void remove_stale_temporary_files(const std::filesystem::path& folder,
                                  std::filesystem::file_time_type started);

}  // namespace chazhao
