#include "platform/path_text.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

// Windows names are wide characters, converted losslessly (see win32_wide_text.h); the byte
// escapes of name_from_bytes and bytes_from_name belong to Linux and are not needed here.

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(wide_from_text(text));
}

std::string text_from_path(const std::filesystem::path& path) {
  return text_from_wide(path.native());
}

}  // namespace chazhao
