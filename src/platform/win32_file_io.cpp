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
    guard.handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (guard.handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (guard.handle == INVALID_HANDLE_VALUE) return false;

  // On disk before it takes the old file's place, and the move itself written through.
  const HANDLE handle = guard.handle;
  const bool written =
      produce([handle](std::string_view piece) { return write_all(handle, piece); }) &&
      FlushFileBuffers(handle) != 0;
  const bool closed = guard.close();
  if (!written || !closed ||
      !MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace chazhao
