#include <windows.h>

#include "platform/folder_listing.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

// Opens the folder itself to learn which folder it is (volume serial and file id). Junctions
// and mounted folders are followed, so their identity is the target's: that is how a walk
// that comes back to one of its own ancestors through a junction notices the loop.
std::optional<OpenFolder> identify(std::wstring long_path) {
  HANDLE handle = CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const DWORD error = known ? ERROR_SUCCESS : GetLastError();
  CloseHandle(handle);
  // The reason stays for last_folder_error, past the handle's closing.
  if (!known) {
    SetLastError(error);
    return std::nullopt;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_DIRECTORY);
    return std::nullopt;
  }
  OpenFolder folder;
  folder.descriptor = 0;
  folder.identity = {info.dwVolumeSerialNumber,
                     (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  folder.long_path = std::move(long_path);
  return folder;
}

// Junctions (and mounted volumes) are walked like folders; a symbolic link to a folder is
// listed as a folder but not entered, as on Linux.
EntryKind kind_of(const WIN32_FIND_DATAW& found) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return EntryKind::file;
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      found.dwReserved0 == IO_REPARSE_TAG_SYMLINK) {
    return EntryKind::link_to_folder;
  }
  return EntryKind::folder;
}

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : descriptor(other.descriptor),
      identity(other.identity),
      long_path(std::move(other.long_path)) {
  other.descriptor = -1;
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  if (this != &other) {
    descriptor = other.descriptor;
    identity = other.identity;
    long_path = std::move(other.long_path);
    other.descriptor = -1;
  }
  return *this;
}

OpenFolder::~OpenFolder() = default;

void OpenFolder::close() {
  descriptor = -1;
  long_path.clear();
}

std::optional<OpenFolder> open_folder(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  return identify(long_path_of(absolute));
}

std::optional<OpenFolder> open_folder_inside(const OpenFolder& parent, std::string_view name) {
  if (!parent.is_open() || name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string_view::npos) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  std::wstring path = parent.long_path;
  if (path.back() != L'\\') path += L'\\';
  path += wide_from_text(name);
  return identify(std::move(path));
}

std::error_code last_folder_error() {
  return {static_cast<int>(GetLastError()), std::system_category()};
}

bool list_folder(const OpenFolder& folder, FolderListing& out) {
  out.names.clear();
  out.entries.clear();
  if (!folder.is_open()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  std::wstring pattern = folder.long_path;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  // Basic information (no short 8.3 names) and large fetches: the fastest listing Windows has.
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty drive root has not even "." to list.
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::size_t offset = out.names.size();
    out.names += text_from_wide(name);
    out.entries.push_back({static_cast<std::uint32_t>(offset),
                           static_cast<std::uint32_t>(out.names.size() - offset), kind_of(found)});
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  SetLastError(error);  // for last_folder_error
  return error == ERROR_NO_MORE_FILES;
}

bool is_kernel_pseudo_file_system(const OpenFolder& /*folder*/) {
  return false;  // Windows drives hold no such thing.
}

}  // namespace chazhao
