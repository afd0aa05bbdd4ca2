#include "platform/drives.h"
#include "platform/path_shape.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

namespace fs = std::filesystem;

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_wide_separator(wchar_t c) {
  return c == L'/' || c == L'\\';
}

}  // namespace

std::optional<fs::path> real_path_of(std::string_view record_path) {
  if (record_path.empty()) return std::nullopt;
  return real_path_of(record_path, look_up_drives({std::string{record_path[0], ':', '/'}}));
}

DriveFolders look_up_drives(const std::vector<std::string>& roots) {
  DriveFolders drives;
  for (const std::string& root : roots) {
    if (root.size() < 3 || root[0] < 'A' || root[0] > 'Z' || root[1] != ':') continue;
    auto& folder = drives.by_letter[static_cast<std::size_t>(root[0] - 'A')];
    if (!folder && drive_exists(root[0])) {
      folder = fs::path(std::wstring{static_cast<wchar_t>(root[0]), L':', L'\\'});
    }
  }
  return drives;
}

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  if (record_path.size() < 3 || record_path[0] < 'A' || record_path[0] > 'Z' ||
      record_path[1] != ':' || record_path[2] != '/') {
    return std::nullopt;
  }
  // No name holds NUL: such a path does not exist, and cut at the NUL it would name another.
  if (record_path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!drives.by_letter[static_cast<std::size_t>(record_path[0] - 'A')]) return std::nullopt;
  std::wstring path{static_cast<wchar_t>(record_path[0]), L':', L'\\'};
  std::size_t pos = 3;
  bool first = true;
  while (pos < record_path.size()) {
    if (is_separator(record_path[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < record_path.size() && !is_separator(record_path[end])) ++end;
    const std::string_view component = record_path.substr(pos, end - pos);
    // A listed name is never . or ..; a path holding them did not come from the index.
    if (component == "." || component == "..") return std::nullopt;
    if (!first) path += L'\\';
    path += wide_from_text(component);
    first = false;
    pos = end;
  }
  return fs::path(path);
}

std::optional<std::string> record_path_of(const fs::path& real_path) {
  std::wstring_view text = real_path.native();
  if (text.starts_with(L"\\\\?\\")) text.remove_prefix(4);
  if (text.size() < 3 || text[1] != L':' || !is_wide_separator(text[2])) return std::nullopt;
  wchar_t letter = text[0];
  if (letter >= L'a' && letter <= L'z') letter = static_cast<wchar_t>(letter - L'a' + L'A');
  if (letter < L'A' || letter > L'Z') return std::nullopt;
  std::string shaped{static_cast<char>(letter), ':', '/'};
  bool first = true;
  std::size_t pos = 3;
  while (pos < text.size()) {
    if (is_wide_separator(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !is_wide_separator(text[end])) ++end;
    const std::wstring_view component = text.substr(pos, end - pos);
    if (component == L"..") return std::nullopt;
    if (component != L".") {
      if (!first) shaped += '\\';
      shaped += text_from_wide(component);
      first = false;
    }
    pos = end;
  }
  return shaped;
}

}  // namespace chazhao
