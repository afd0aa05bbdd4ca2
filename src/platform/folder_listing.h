#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace chazhao {

// Folder listing for the index walk. A folder is held open so that the folders inside it
// are opened relative to it: no full path is ever rebuilt, so depth and path length are
// unbounded.

// Device and inode (or volume and file id): what makes two folders the same folder.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// An open folder. Move-only; closes itself.
struct OpenFolder {
  int descriptor = -1;
  FolderIdentity identity;
#ifdef _WIN32
  // Windows lists a folder by its path (\\?\ form), so that is what an open folder keeps;
  // descriptor is then 0 while it is open.
  std::wstring long_path;
#endif

  OpenFolder() = default;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  ~OpenFolder();

  bool is_open() const {
    return descriptor >= 0;
  }
  void close();
};

enum class EntryKind : std::uint8_t {
  file,            // anything that is not a folder, a dangling link, an entry of unknown kind
  folder,          // a real folder
  link_to_folder,  // a symbolic link whose target is a folder: listed as a folder, never entered
};

struct ListedEntry {
  std::uint32_t name_offset = 0;  // into FolderListing::names
  std::uint32_t name_size = 0;
  EntryKind kind = EntryKind::file;
};

// One folder's entries in listing order, names as program text packed into one buffer.
// A walker keeps one listing and reuses it for every folder, so listing allocates nothing
// once the buffers have grown.
struct FolderListing {
  std::string names;
  std::vector<ListedEntry> entries;
  // Where the system's answers land before they become entries (Linux only): large, so one
  // system call brings a few thousand entries of an ordinary folder. Held by the listing,
  // never by the thread: storage of a thread's own is cleared for every thread the program
  // starts, walker or not.
  std::vector<char> system_buffer;

  std::string_view name(const ListedEntry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_size);
  }
};

// Opens a folder by its full real path.
std::optional<OpenFolder> open_folder(const std::filesystem::path& path);

// Opens the folder `name` (program text) inside `parent`, without following a link.
std::optional<OpenFolder> open_folder_inside(const OpenFolder& parent, std::string_view name);

// Lists the folder's entries, without "." and "..", in the order the file system gives
// them. False when the folder cannot be listed, at the start or part-way: `out` is then
// not to be used.
bool list_folder(const OpenFolder& folder, FolderListing& out);

// Why this thread's last open_folder, open_folder_inside or list_folder failed: asked right
// after the failure, before any other call into the system.
std::error_code last_folder_error();

// Whether the folder is the root of a kernel pseudo file system (proc, sysfs, devpts, ...):
// such folders are listed in their parent but not walked.
bool is_kernel_pseudo_file_system(const OpenFolder& folder);

}  // namespace chazhao
