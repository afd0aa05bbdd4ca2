#include "app/theme_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/themes.h"
#include "platform/file_io.h"

#ifdef _WIN32
#include "platform/win32_code_page.h"
#endif

namespace chazhao {
namespace {

constexpr const char* theme_file_name = "zhuti.txt";
// No theme has a name near this long; a bigger file is not read into memory at all.
constexpr std::uintmax_t longest_theme_file_bytes = 64 * 1024;

}  // namespace

// The file is in the platform's default text encoding: the ANSI code page on Windows,
// UTF-8 elsewhere.
std::string theme_name_from_file_bytes(std::string bytes) {
#ifdef _WIN32
  return text_from_ansi(bytes);
#else
  return bytes;
#endif
}

std::string theme_file_bytes_from_name(std::string_view name) {
#ifdef _WIN32
  return ansi_from_text(name);
#else
  return std::string(name);
#endif
}

std::string read_theme_name() {
  std::error_code error;
  if (!std::filesystem::is_regular_file(theme_file_name, error)) {
    return std::string(default_theme_name);
  }
  const std::uintmax_t size = std::filesystem::file_size(theme_file_name, error);
  if (error || size > longest_theme_file_bytes) {
    return std::string(default_theme_name);
  }
  const auto bytes = read_whole_file(theme_file_name);
  if (!bytes) {
    return std::string(default_theme_name);
  }
  std::string name = theme_name_from_file_bytes(std::string(bytes->begin(), bytes->end()));
  if (name.empty()) {
    return std::string(default_theme_name);
  }
  return name;
}

bool write_theme_name(std::string_view name) {
  // A theme file that is there but may not be written keeps its content: replacing it by a
  // rename would get round its permissions. One that may be written is replaced, and the new
  // file keeps its permissions.
  std::error_code error;
  if (std::filesystem::exists(theme_file_name, error)) {
    std::FILE* writable = std::fopen(theme_file_name, "r+b");
    if (writable == nullptr) {
      return false;
    }
    std::fclose(writable);
  }
  return replace_file_atomically(theme_file_name, theme_file_bytes_from_name(name),
                                 NewFilePermissions::kept_from_former);
}

}  // namespace chazhao
