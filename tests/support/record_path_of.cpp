/*
 * Turns a real path into the index's shape: an upper-case drive letter, ":/", then the components
 * joined by backslashes. On Windows the drive letter is read from the path itself; elsewhere every
 * drive folder from A to Z is tried and the deepest one holding the path names it. The work is on
 * the path's text alone, so links are not resolved here.
 */
#include "support/record_path_of.h"

#ifdef _WIN32
#include "platform/win32_wide_text.h"
#else
#include <iterator>

#include "platform/drives.h"
#include "platform/path_text.h"
#endif

namespace chazhao {

namespace {
namespace fs = std::filesystem;
}  // namespace

#ifdef _WIN32

namespace {

bool is_wide_separator(wchar_t c) {
  return c == L'/' || c == L'\\';
}

}  // namespace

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
      // No separator goes before the first component, since the drive's own "/" already stands
      // there.
      if (!first) shaped += '\\';
      shaped += text_from_wide(component);
      first = false;
    }
    pos = end;
  }
  return shaped;
}

#else

std::optional<std::string> record_path_of(const fs::path& real_path) {
  if (!real_path.is_absolute()) return std::nullopt;
  const fs::path wanted = real_path.lexically_normal();
  std::optional<std::string> best;
  std::size_t best_depth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto folder = drive_folder(letter);
    if (!folder) continue;
    const fs::path relative = wanted.lexically_relative(*folder);
    // A relative path that starts with ".." lies outside this drive's folder; the folder itself
    // gives ".", which becomes the bare root such as C:/.
    if (relative.empty() || *relative.begin() == "..") continue;
    // Where one drive's folder lies inside another's, the deeper drive names the path.
    const std::size_t depth =
        static_cast<std::size_t>(std::distance(folder->begin(), folder->end()));
    // With C at /d/c and D at /d/c/sub, /d/c/sub/a has depths 3 and 4, so D:/a wins. At equal
    // depth the earlier letter stays.
    if (best && depth <= best_depth) continue;
    std::string shaped{letter, ':', '/'};
    bool first = true;
    for (const auto& component : relative) {
      // A trailing slash leaves an empty last component, which must not add a backslash.
      if (component.empty() || component == ".") continue;
      if (!first) shaped += '\\';
      shaped += name_from_bytes(component.native());
      first = false;
    }
    best = std::move(shaped);
    best_depth = depth;
  }
  return best;
}

#endif

}  // namespace chazhao
