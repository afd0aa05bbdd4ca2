/*
 * Answers questions about paths: whether one exists, whether it is an ordinary file, when it was
 * last written, and which names the working directory holds. The optional results are empty when
 * the system gives no answer.
 */
#include <windows.h>

#include <ctime>

#include "platform/file_system.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

// Attributes of the path itself, links followed by the system as a plain query does.
std::optional<DWORD> attributes_of(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(long_path_of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

}  // namespace

bool exists_as_file_or_folder(const std::filesystem::path& path) {
  return attributes_of(path).has_value();
}

bool is_existing_regular_file(const std::filesystem::path& path) {
  const auto attributes = attributes_of(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (*attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

std::optional<std::string> modification_time_text(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(long_path_of(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  // FILETIME counts 100 ns from 1601; local time as the C library's zone rules give it.
  ULARGE_INTEGER ticks{};
  ticks.LowPart = data.ftLastWriteTime.dwLowDateTime;
  ticks.HighPart = data.ftLastWriteTime.dwHighDateTime;
  // Ticks become whole seconds, then the 11644473600 seconds from 1601 to 1970 come off:
  // 116444736000000000 ticks give 0, the start of 1970 in UTC.
  const std::time_t seconds =
      static_cast<std::time_t>(ticks.QuadPart / 10000000ULL) - 11644473600LL;
  std::tm local{};
  if (localtime_s(&local, &seconds) != 0) return std::nullopt;
  char text[64];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  if (size == 0) return std::nullopt;
  return std::string(text, size);
}

std::optional<std::vector<std::string>> working_directory_names() {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileExW(L".\\*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    // No match at all means an empty folder, not a failure.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
    return std::nullopt;
  }
  std::vector<std::string> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(text_from_wide(name));
  } while (FindNextFileW(search, &found));
  // FindNextFileW returns false on failure as well as at the end, and only the error code tells
  // them apart. It is read before FindClose, which may change it.
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  // A listing that broke off is dropped, so the caller cannot take part of the names for all of
  // them.
  if (!complete) return std::nullopt;
  return names;
}

}  // namespace chazhao
