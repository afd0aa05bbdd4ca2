/*
 * Converts between ANSI code page bytes and program text with UTF-16 as the step between; both
 * directions return an empty string when the system cannot size the result.
 */
#include "platform/win32_code_page.h"

#include <windows.h>

#include "platform/win32_wide_text.h"

namespace chazhao {

std::string text_from_ansi(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // With no buffer the call only measures. The length is passed explicitly, so the count includes
  // no terminating NUL.
  const int wide_size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), wide_size);
  return text_from_wide(wide);
}

std::string ansi_from_text(std::string_view text) {
  const std::wstring wide = wide_from_text(text);
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int out_size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (out_size <= 0) return {};
  std::string out(static_cast<std::size_t>(out_size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, out.data(), out_size, nullptr, nullptr);
  return out;
}

}  // namespace chazhao
