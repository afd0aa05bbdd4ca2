/*
 * Tells whether a drive letter, in either case, is present and gives its root folder; drive_folder
 * relies on drive_exists, and drive_absence_reason has no reason to give for any letter.
 */
#include <windows.h>

#include "platform/drives.h"

namespace chazhao {

namespace {

char upper_letter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

}  // namespace

std::string drive_absence_reason(char) {
  return {};
}

bool drive_exists(char letter) {
  letter = upper_letter(letter);
  if (letter < 'A' || letter > 'Z') return false;
  // An empty card reader or a floppy drive would otherwise put up a system dialog.
  DWORD former_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &former_mode);
  const wchar_t drive[] = {static_cast<wchar_t>(letter), L':', L'\0'};
  const DWORD attributes = GetFileAttributesW(drive);
  // The error mode belongs to the calling thread, so its former value is put back before
  // returning.
  SetThreadErrorMode(former_mode, nullptr);
  return attributes != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::filesystem::path> drive_folder(char letter) {
  letter = upper_letter(letter);
  if (!drive_exists(letter)) return std::nullopt;
  return std::filesystem::path(std::wstring{static_cast<wchar_t>(letter), L':', L'\\'});
}

}  // namespace chazhao
