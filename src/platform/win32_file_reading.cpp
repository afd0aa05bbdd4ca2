/*
 * Reads files by position and provides memory to read into. open_for_reading accepts only disk
 * files that are not folders and records their size and state at that moment; read_at and state_of
 * then work on the open handle until OpenedFile's destructor closes it. reserve_bytes sets aside
 * address space, and commit_bytes must make a part of it usable before it is touched.
 */
#include <windows.h>

#include <algorithm>

#include "platform/file_reading.h"
#include "platform/win32_wide_text.h"

namespace chazhao {

namespace {

HANDLE handle_of(const OpenedFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

std::optional<FileState> state_from(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandle(handle, &info) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
    return std::nullopt;
  }
  // Windows gives these 64-bit values as two 32-bit halves: high 1 and low 5 join to 4294967301.
  const auto joined = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  return FileState{joined(info.nFileSizeHigh, info.nFileSizeLow),
                   static_cast<std::int64_t>(joined(info.ftLastWriteTime.dwHighDateTime,
                                                    info.ftLastWriteTime.dwLowDateTime)),
                   static_cast<std::int64_t>(times.ChangeTime.QuadPart), info.dwVolumeSerialNumber,
                   joined(info.nFileIndexHigh, info.nFileIndexLow)};
}

}  // namespace

OpenedFile::~OpenedFile() {
  if (handle != -1) CloseHandle(handle_of(*this));
}

std::optional<OpenedFile> open_for_reading(const std::filesystem::path& file) {
  // Shared for reading, writing and deleting: another search may read the same index at the
  // same time, and a refresh may move a new index over it while this read goes on.
  const HANDLE handle =
      CreateFileW(long_path_of(file).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  OpenedFile opened;
  // From here on the destructor owns the handle, so the early returns below close it.
  opened.handle = reinterpret_cast<std::intptr_t>(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  const std::optional<FileState> state = state_from(handle);
  if (!state) return std::nullopt;
  opened.size = state->size;
  opened.state = *state;
  return opened;
}

std::optional<FileState> state_of(const OpenedFile& file) {
  return state_from(handle_of(file));
}

std::int64_t read_at(const OpenedFile& file, char* into, std::uint64_t offset, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    // ReadFile takes a 32-bit length, so a request for 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5
    // GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    OVERLAPPED at{};
    const std::uint64_t from = offset + done;
    at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_of(file), into + done, chunk, &got, &at)) {
      // Reading at or past the end fails with this error, which counts as end of file: the bytes
      // so far, perhaps 0, are returned. Another failure gives -1 even after some bytes arrived.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

ReservedBytes::~ReservedBytes() {
  // MEM_RELEASE needs the base address and a size of 0; it frees the whole reservation, committed
  // or not.
  if (data != nullptr) VirtualFree(data, 0, MEM_RELEASE);
}

std::optional<ReservedBytes> reserve_bytes(std::size_t size) {
  ReservedBytes reserved;
  if (size == 0) return reserved;
  // Address space only: memory is committed piece by piece as the file is read into it.
  void* at = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
  if (at == nullptr) return std::nullopt;
  reserved.data = static_cast<char*>(at);
  reserved.size = size;
  return reserved;
}

// The range must lie within the reservation. Whole pages are committed, and those already
// committed keep their contents.
bool commit_bytes(ReservedBytes& bytes, std::size_t offset, std::size_t length) {
  if (length == 0) return true;
  return VirtualAlloc(bytes.data + offset, length, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

}  // namespace chazhao
