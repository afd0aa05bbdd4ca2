#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/file_io.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

struct HandleGuard {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~HandleGuard() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  bool close() {
    const bool closed = CloseHandle(handle) != 0;
    handle = INVALID_HANDLE_VALUE;
    return closed;
  }
};

bool write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

// A name beside the target that no other writer, in this process or another, picks.
std::wstring temporary_sibling(const std::wstring& file, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::wstring folder = file.substr(0, file.find_last_of(L'\\') + 1);
  return folder + std::wstring(temporary_file_prefix.begin(), temporary_file_prefix.end()) +
         std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) + L"-" +
         std::to_wstring(GetTickCount64() % 1000003) + L"-" + std::to_wstring(attempt);
}

// The whole file, and any length it may grow to.
bool lock_whole_file(HANDLE file) {
  OVERLAPPED from_start{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &from_start) != 0;
}

bool delete_pending(HANDLE file) {
  FILE_STANDARD_INFO standard{};
  return !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
         standard.DeletePending;
}

// Creates the new file and takes its writer's lock (see file_io.h). Others may open it to
// read, and to delete or move it, so that a remover can ask for the lock and the writer can
// move it into place while it still holds it. INVALID_HANDLE_VALUE with ERROR_FILE_EXISTS
// where the name is taken, or where a remover got to the new file first.
HANDLE create_locked(const std::wstring& temporary) {
  const HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  if (lock_whole_file(file) && !delete_pending(file)) return file;
  CloseHandle(file);
  SetLastError(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool replace_file_atomically(const std::filesystem::path& file,
                             const std::function<bool(const ContentSink&)>& produce,
                             NewFilePermissions /*permissions: see file_io.h*/) {
  // The \\?\ form needs an absolute path; the index file is named relative to the
  // working directory.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  if (error) return false;
  const std::wstring target = long_path_of(absolute);
  std::wstring temporary;
  HandleGuard guard;
  for (unsigned attempt = 0; attempt < 100 && guard.handle == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = temporary_sibling(target, attempt);
    guard.handle = create_locked(temporary);
    if (guard.handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (guard.handle == INVALID_HANDLE_VALUE) return false;

  // On disk before it takes the old file's place, and the move itself written through. The
  // file stays open, and so locked, until it has its place.
  const HANDLE handle = guard.handle;
  const bool written =
      produce([handle](std::string_view piece) { return write_all(handle, piece); }) &&
      FlushFileBuffers(handle) != 0;
  if (!written || !MoveFileExW(temporary.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  guard.close();  // in place whatever the close says
  return true;
}

bool remove_if_writer_gone(const std::filesystem::path& temporary) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(temporary, error);
  if (error) return false;
  HandleGuard held;
  held.handle = CreateFileW(long_path_of(absolute).c_str(), GENERIC_READ | DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (held.handle == INVALID_HANDLE_VALUE) return false;
  // Its writer holds the lock from before anyone can see the file until it has its place.
  if (!lock_whole_file(held.handle)) return false;
  // Removed through this handle, so it is the very file that was locked.
  FILE_DISPOSITION_INFO remove{};
  remove.DeleteFile = TRUE;
  return SetFileInformationByHandle(held.handle, FileDispositionInfo, &remove, sizeof remove) != 0;
}

}  // namespace chazhao
