#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include "platform/open_path.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

void open_with_default_handler(const std::filesystem::path& path) {
  // The path is the file to open, never part of a command line; the shell picks the program
  // registered for its type (Explorer for a folder). No error dialog: the window goes on.
  // Handlers take plain paths best; only a path past MAX_PATH needs the \\?\ form.
  std::wstring file = long_path_of(path);
  if (file.size() - 4 < MAX_PATH && file.starts_with(L"\\\\?\\")) file.erase(0, 4);
  // Shell handlers may use COM; this thread may not have entered it yet (a second call just
  // says so and changes nothing).
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW request{};
  request.cbSize = sizeof request;
  request.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  request.lpVerb = nullptr;  // the default verb
  request.lpFile = file.c_str();
  request.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&request);
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace chazhao
