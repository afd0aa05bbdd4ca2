#include "platform/path_shape.h"
#include "platform/record_path_names.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

namespace fs = std::filesystem;

bool is_wide_separator(wchar_t c) {
  return c == L'/' || c == L'\\';
}

}  // namespace

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  const auto split = record_path_names(record_path);
  if (!split) return std::nullopt;
  if (!drives.by_letter[static_cast<std::size_t>(split->drive - 'A')]) return std::nullopt;
  std::wstring path{static_cast<wchar_t>(split->drive), L':', L'\\'};
  bool first = true;
  for (const std::string_view name : split->names) {
    if (!first) path += L'\\';
    path += wide_from_text(name);
    first = false;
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
