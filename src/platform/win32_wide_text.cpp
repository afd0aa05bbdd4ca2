/*
 * Converts between program text and UTF-16 one character at a time, and gives absolute drive paths
 * their long form. Both text directions work on plain code values, so a lone surrogate passes
 * through like any other unit.
 */
#include "platform/win32_wide_text.h"

#include <cstdint>

#include "platform/extended_utf8.h"

namespace chazhao {

std::wstring wide_from_text(std::string_view text) {
  std::wstring out;
  // Enough at once: no character takes more units than it has bytes.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      out += static_cast<wchar_t>(lead);
      ++pos;
      continue;
    }
    const auto [decoded, length] = decode_extended_utf8(text, pos);
    // Stepping a single byte lets decoding pick up again at the next valid sequence.
    if (length == 0) {
      out += static_cast<wchar_t>(0xFFFD);
      ++pos;
      continue;
    }
    std::uint32_t code = decoded;
    pos += length;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
  }
  return out;
}

std::string text_from_wide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t code = static_cast<std::uint16_t>(wide[i]);
    // A high surrogate at the end, or without a low one after it, keeps its own value and is
    // encoded alone.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append_extended_utf8(out, static_cast<char32_t>(code));
  }
  return out;
}

std::wstring long_path_of(const std::filesystem::path& path) {
  // Already in that form: taken literally, as the system takes it.
  if (path.native().starts_with(L"\\\\?\\")) return path.native();
  // The \\?\ form takes the path literally, so "." and ".." and doubled separators go first.
  std::wstring text = path.lexically_normal().native();
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  const bool drive_absolute =
      text.size() >= 3 && text[1] == L':' && text[2] == L'\\' &&
      ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z'));
  // Relative and network paths leave here without the prefix.
  if (!drive_absolute) return text;
  if (text.size() > 3 && text.back() == L'\\') text.pop_back();
  return L"\\\\?\\" + text;
}

}  // namespace chazhao
