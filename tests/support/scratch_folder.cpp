/*
 * Gives tests folders of their own on disk, with helpers to fill them and to read, write and date
 * files. A ScratchFolder makes a new, uniquely named folder when constructed; folder and file
 * build paths below it from UTF-8 text through native_path; the destructor hands the whole tree to
 * remove_tree. Removal differs by platform: Windows clears the read-only marks first and then uses
 * remove_all, while elsewhere the tree is emptied through open folder descriptors.
 */
#include "support/scratch_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/win32_wide_text.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace chazhao::testing {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// Read-only files and folders would stop remove_all: they are made writable first.
void remove_tree(const fs::path& path) {
  // The long form lets the walk and the removal reach paths beyond the usual length limit.
  const fs::path long_path(long_path_of(path));
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(
           long_path, fs::directory_options::skip_permission_denied, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    // A separate error code keeps one failed permission change from ending the loop, whose
    // condition watches the other.
    std::error_code ignored;
    fs::permissions(entry->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  std::error_code ignored;
  fs::remove_all(long_path, ignored);
}

#else

// Removes everything inside the open folder, descriptor-relative, so that trees deeper than
// any path length go too. Unreadable folders are made readable first.
void empty_folder(int folder) {
  // closedir also closes the descriptor given to fdopendir, and folder is still needed for the
  // unlinkat calls, so the listing runs on a duplicate. The two share one read position, hence the
  // rewind.
  const int listing = ::dup(folder);
  if (listing < 0) return;
  ::lseek(listing, 0, SEEK_SET);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  // The names are gathered before anything is removed, so deleting does not disturb the listing.
  // It also closes the listing before the recursion, which leaves one open descriptor per level.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  for (const auto& name : names) {
    // With flags 0 this removes files and links but fails on a folder, so what follows is for
    // folders.
    if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
    ::fchmodat(folder, name.c_str(), 0700, 0);
    // O_NOFOLLOW keeps the removal inside the tree: a link is never entered, whatever it points
    // at.
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner >= 0) {
      empty_folder(inner);
      ::close(inner);
    }
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

void remove_tree(const fs::path& path) {
  ::chmod(path.c_str(), 0700);
  // The mode was set to 0700 just before because a test may have made the top folder itself
  // unreadable.
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    empty_folder(folder);
    ::close(folder);
  }
  ::rmdir(path.c_str());
}

#endif

}  // namespace

fs::path native_path(std::string_view utf8) {
#ifdef _WIN32
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
  return fs::path(std::string(utf8));
#endif
}

ScratchFolder::ScratchFolder(const fs::path& base) {
  static std::atomic<unsigned> made{0};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The counter keeps names apart within this process, the random number between processes
    // running at once.
    const fs::path candidate =
        base / ("chazhao-" + std::to_string(random()) + "-" + std::to_string(made.fetch_add(1)));
    std::error_code error;
    // create_directory returns false for a folder that already exists, so a folder in use is never
    // adopted and the next attempt takes another name. It makes no parents, so base must exist.
    if (fs::create_directory(candidate, error)) {
      path = candidate;
      return;
    }
  }
  std::abort();  // no test can go on without its folder
}

ScratchFolder::~ScratchFolder() {
  remove_tree(path);
}

fs::path ScratchFolder::folder(std::string_view relative) const {
  const fs::path target = path / native_path(relative);
  fs::create_directories(target);
  return target;
}

fs::path ScratchFolder::file(std::string_view relative, std::string_view content) const {
  const fs::path target = path / native_path(relative);
  // For "a/b.txt" this makes a; for plain "b.txt" the parent is the scratch folder itself, which
  // is already there.
  fs::create_directories(target.parent_path());
  write_file(target, content);
  return target;
}

fs::path memory_folder() {
#ifndef _WIN32
  std::error_code error;
  // Being there is not enough: the folder must also be writable for this user, or the temporary
  // folder is taken.
  if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
#endif
  return fs::temp_directory_path();
}

void write_file(const fs::path& path, std::string_view bytes) {
  // Opening this way replaces what the file held. Binary mode keeps Windows from turning "\n" into
  // "\r\n".
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void set_modification_time(const fs::path& path, long long seconds) {
#ifdef _WIN32
  // Folders too: the C library's utime refuses them.
  const HANDLE handle = CreateFileW(long_path_of(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw fs::filesystem_error("cannot set the time", path, {});
  // FILETIME counts 100 ns from 1601.
  const unsigned long long ticks =
      (static_cast<unsigned long long>(seconds) + 11644473600ULL) * 10000000ULL;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The creation time is left alone; the access and write times are both set.
  const bool set = SetFileTime(handle, nullptr, &time, &time) != 0;
  CloseHandle(handle);
  if (!set) throw fs::filesystem_error("cannot set the time", path, {});
#else
  const std::chrono::sys_seconds time{std::chrono::seconds(seconds)};
  // The file clock may count from another epoch than the system clock, so the time is converted
  // and not cast.
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(time));
#endif
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace chazhao::testing
