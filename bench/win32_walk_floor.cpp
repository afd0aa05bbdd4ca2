// The Windows walk floor: one thread, FindFirstFileExW with basic information and large
// fetches on \\?\ paths, counting entries and doing nothing else; the listing call the
// program's own walk uses.
//   bench_win32_walk_floor DIR...   (folders walked one after the other)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

long long entries = 0;

void walk(const std::wstring& folder) {
  // An explicit list of folders to list: no depth makes it overflow.
  std::vector<std::wstring> todo{folder};
  while (!todo.empty()) {
    const std::wstring current = std::move(todo.back());
    todo.pop_back();
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileExW((current + L"\\*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring_view name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      ++entries;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
          (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        todo.push_back(current + L"\\" + std::wstring(name));
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return std::fprintf(stderr, "usage: bench_win32_walk_floor DIR...\n"), 2;
  for (int i = 1; i < argc; ++i) {
    wchar_t full[MAX_PATH];
    const DWORD size = GetFullPathNameW(argv[i], MAX_PATH, full, nullptr);
    if (size == 0 || size >= MAX_PATH) return std::fprintf(stderr, "bad folder\n"), 1;
    std::wstring folder = L"\\\\?\\" + std::wstring(full);
    while (folder.size() > 7 && folder.back() == L'\\') folder.pop_back();
    walk(folder);
  }
  std::printf("%lld\n", entries);
  return 0;
}
