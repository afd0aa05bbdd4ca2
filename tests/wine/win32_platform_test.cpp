// The Windows platform units against a real (Wine) file system: a scratch folder under the
// temporary folder, paths past MAX_PATH, names that are not valid UTF-16, the index file
// replaced while it is being read.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "platform/path_shape.h"
#include "platform/path_text.h"
#include "platform/win32_wide_text.h"
#include "support/record_path_of.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;

using testing::ScratchFolder;

// Makes one level only, so the parent must exist; a folder that is already there counts as
// failure.
bool make_folder(const std::wstring& long_path) {
  return CreateDirectoryW(long_path.c_str(), nullptr) != 0;
}

// Replaces a file that exists, and shares it with nobody while writing. The handle is closed
// before returning on success and on a failed write alike, so later steps find the file free. A
// short write counts as failure.
bool write_file(const std::wstring& long_path, const std::string& content) {
  HANDLE file = CreateFileW(long_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) != 0;
  CloseHandle(file);
  return ok && written == content.size();
}

// Sorted by name, so that comparisons do not depend on the order in which the file system lists
// entries.
std::vector<std::pair<std::string, EntryKind>> sorted_entries(const FolderListing& listing) {
  std::vector<std::pair<std::string, EntryKind>> out;
  for (const auto& entry : listing.entries) out.emplace_back(listing.name(entry), entry.kind);
  std::sort(out.begin(), out.end());
  return out;
}

// Wine's ntdll exports this function and the one in Windows does not.
bool running_under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(Win32Drives, ProbeFindsTheDrivesTheSystemHas) {
  const DWORD mask = GetLogicalDrives();
  std::vector<std::string> expected;
  // Bit 0 of the mask stands for A, so a mask of 4 means i = 2 and gives "C:/".
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    const std::wstring root{static_cast<wchar_t>(letter), L':', L'\\'};
    // A drive the system lists but that holds no medium is not present for the program.
    if ((mask >> i) & 1) {
      if (GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES) {
        expected.push_back(std::string{letter, ':', '/'});
      }
    }
  }
  EXPECT_EQ(probe_drives(), expected);
  EXPECT_TRUE(drive_exists('C'));
  EXPECT_TRUE(drive_exists('c'));
  // The character just before 'A', so the lower bound of the letters is tested.
  EXPECT_FALSE(drive_exists('@'));
  EXPECT_EQ(drive_folder('c'), fs::path(L"C:\\"));
}

// A record path has an upper-case drive, a colon and one slash, with backslashes between the names
// after that. The cases are checked in both directions, the last with an unpaired surrogate in the
// name.
TEST(Win32PathShape, RecordPathsAndRealPathsMeet) {
  const struct {
    const char* record;
    std::wstring real;
  } cases[] = {
      {"C:/", L"C:\\"},
      {"C:/Windows", L"C:\\Windows"},
      {"C:/Windows\\System32", L"C:\\Windows\\System32"},
      {"C:/a\\\xE6\x96\x87\xED\xA0\x80",
       std::wstring{L'C', L':', L'\\', L'a', L'\\', wchar_t(0x6587), wchar_t(0xD800)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    EXPECT_EQ(real_path_of(c.record), fs::path(c.real));
    EXPECT_EQ(record_path_of(fs::path(c.real)), c.record);
  }
  // Result paths join a name onto the root record with one more slash.
  EXPECT_EQ(real_path_of("C://boot.ini"), fs::path(L"C:\\boot.ini"));
  // On the way to a record the literal prefix is dropped and the drive letter is raised to upper
  // case.
  EXPECT_EQ(record_path_of(fs::path(L"\\\\?\\c:\\x\\y")), "C:/x\\y");
  // In turn: no slash after the colon, a lower-case drive, a backslash in place of the slash, a
  // step up, a dot segment, and a digit as the drive.
  for (const char* bad : {"C:", "c:/a", "C:\\a", "C:/a\\..\\b", "C:/./a", "1:/"}) {
    EXPECT_FALSE(real_path_of(bad)) << bad;
  }
  // The explicit length of 13 keeps the zero byte and what follows it; without it the string would
  // end at "C:/real" and be a valid path.
  EXPECT_FALSE(real_path_of(std::string("C:/real\0.docx", 13)));
  EXPECT_FALSE(record_path_of(fs::path(L"relative\\x")));
}

TEST(Win32FolderListing, ListsNamesAndKindsPastMaxPath) {
  ScratchFolder scratch;
  // Thirty levels of twenty characters: well past the 260 of MAX_PATH.
  std::wstring deep = long_path_of(scratch.path);
  const std::string level = "level-with-long-name";
  std::vector<std::string> names;
  for (int i = 0; i < 30; ++i) {
    deep += L"\\" + wide_from_text(level);
    ASSERT_TRUE(make_folder(deep)) << i;
  }
  // Thirty times a backslash and 20 characters is 630, before the scratch folder's own path is
  // counted.
  ASSERT_GT(deep.size(), 600u);
  const std::wstring odd_name = L"\u6587\u4ef6 [x] $y.txt";
  ASSERT_TRUE(write_file(deep + L"\\" + odd_name, "deep content"));
  ASSERT_TRUE(make_folder(deep + L"\\sub"));

  auto folder = open_folder(scratch.path);
  ASSERT_TRUE(folder);
  // Goes down one name at a time, each folder opened from the one before, so no step is handed the
  // whole long path.
  for (int i = 0; i < 30; ++i) {
    folder = open_folder_inside(*folder, level);
    ASSERT_TRUE(folder) << i;
  }
  FolderListing listing;
  ASSERT_TRUE(list_folder(*folder, listing));
  const std::string odd_text = text_from_wide(odd_name);
  EXPECT_EQ(sorted_entries(listing), (std::vector<std::pair<std::string, EntryKind>>{
                                         {"sub", EntryKind::folder}, {odd_text, EntryKind::file}}));
  // The listed name opens the very file.
  const fs::path file = fs::path(folder->long_path) / path_from_text(odd_text);
  EXPECT_TRUE(is_existing_regular_file(file));
  EXPECT_EQ(read_whole_file(file),
            (std::vector<char>{'d', 'e', 'e', 'p', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'}));
  EXPECT_TRUE(exists_as_file_or_folder(fs::path(deep + L"\\sub")));
  EXPECT_FALSE(is_existing_regular_file(fs::path(deep + L"\\sub")));
  // A file, a missing name and ".." all give no folder, so a descent by names cannot turn back
  // upwards.
  EXPECT_FALSE(open_folder_inside(*folder, odd_text)) << "a file is no folder";
  EXPECT_FALSE(open_folder_inside(*folder, "missing"));
  EXPECT_FALSE(open_folder_inside(*folder, ".."));
}

// The same folder, reached by name from its parent and by its full path, must compare equal, while
// a sibling and the parent must differ. Without the two inequalities a constant identity would
// pass.
TEST(Win32FolderListing, SameFolderHasTheSameIdentityByAnyRoute) {
  ScratchFolder scratch;
  ASSERT_TRUE(make_folder(long_path_of(scratch.path / "a")));
  ASSERT_TRUE(make_folder(long_path_of(scratch.path / "b")));
  auto root = open_folder(scratch.path);
  ASSERT_TRUE(root);
  auto a_inside = open_folder_inside(*root, "a");
  auto a_direct = open_folder(scratch.path / "a");
  auto b_inside = open_folder_inside(*root, "b");
  ASSERT_TRUE(a_inside && a_direct && b_inside);
  EXPECT_EQ(a_inside->identity, a_direct->identity);
  EXPECT_NE(a_inside->identity, b_inside->identity);
  EXPECT_NE(a_inside->identity, root->identity);
}

TEST(Win32FileIo, ReplacesTheFileWhileAReaderHoldsItOpen) {
  ScratchFolder scratch;
  const fs::path index = scratch.path / L"\u76d8\u76ee\u5f55.pkl";
  ASSERT_TRUE(replace_file_atomically(index, "first"));
  EXPECT_EQ(read_whole_file(index), (std::vector<char>{'f', 'i', 'r', 's', 't'}));

  // Another search reading the index opens it with the same sharing as read_whole_file.
  HANDLE reader = CreateFileW(long_path_of(index).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const bool replaced = replace_file_atomically(index, std::string(100000, 'z'));
  // Only Wine is excused: on Windows a failed replace goes on to the expectation below and fails
  // the test. The reader is closed first because the skip returns from the test at once.
  if (!replaced && running_under_wine()) {
    CloseHandle(reader);
    // NTFS renames over a file whose every handle shares deletion; Wine does not.
    GTEST_SKIP() << "Wine cannot replace a file that another handle holds open";
  }
  // Just long enough for the former content and without a closing zero, so the string below is
  // built from the count that was read.
  char first[5] = {};
  DWORD got = 0;
  ReadFile(reader, first, sizeof first, &got, nullptr);
  CloseHandle(reader);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(std::string(first, got), "first") << "the open reader keeps the former file";
  // Opening by path now finds the new content, although the earlier handle still read the old.
  const auto now = read_whole_file(index);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->size(), 100000u);

  // Nothing is left beside the index.
  std::vector<std::string> left;
  // A temporary file that outlived the replace would be listed here as a second name.
  for (const auto& entry : fs::directory_iterator(scratch.path)) {
    left.push_back(text_from_path(entry.path().filename()));
  }
  EXPECT_EQ(left, std::vector<std::string>{"\xE7\x9B\x98\xE7\x9B\xAE\xE5\xBD\x95.pkl"});
}

TEST(Win32FileIo, FailedReplaceLeavesTheFormerFile) {
  ScratchFolder scratch;
  const fs::path index = scratch.path / "index.pkl";
  ASSERT_TRUE(replace_file_atomically(index, "kept"));
  // A folder where the new file's folder should be: nothing can be written there.
  EXPECT_FALSE(replace_file_atomically(scratch.path / "missing" / "index.pkl", "x"));
  EXPECT_EQ(read_whole_file(index), (std::vector<char>{'k', 'e', 'p', 't'}));
  // A missing file and a folder both give no value, which is different from the empty content of
  // an empty file.
  EXPECT_FALSE(read_whole_file(scratch.path / "missing.pkl"));
  EXPECT_FALSE(read_whole_file(scratch.path)) << "a folder is not read as a file";
}

// A refresh that looks at the folder while another writes its new file leaves that file,
// however long ago it was last written; what no writer holds any more it removes.
TEST(Win32FileIo, AFileStillBeingWrittenStaysAndOneLeftBehindGoes) {
  ScratchFolder scratch;
  const fs::path index = scratch.path / "index.pkl";
  // Lists the folder anew at each call, as it is used both during a write and after the cleanup.
  const auto temporary_files = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(scratch.path)) {
      if (text_from_path(entry.path().filename()).starts_with(temporary_file_prefix))
        found.push_back(entry.path());
    }
    return found;
  };
  const auto an_hour_ago = [] { return fs::file_time_type::clock::now() - std::chrono::hours(1); };
  bool stayed = false;
  // The callback runs while the new file is being written, which lets the test do the cleanup in
  // the middle of the replace.
  const bool replaced = replace_file_atomically(index, [&](const ContentSink& sink) {
    const auto writing = temporary_files();
    // Exactly one temporary file must exist by now. Otherwise the callback leaves early, stayed
    // remains false and the test fails.
    if (!sink("first half, ") || writing.size() != 1) return false;
    // The form with an error code keeps a refused time change from throwing out of the callback,
    // through the replace under way.
    std::error_code ignored;
    fs::last_write_time(writing[0], an_hour_ago(), ignored);
    // With the present as the limit, a file last written an hour ago counts as old, so age alone
    // would not spare it; it stays because its writer still holds it.
    remove_stale_temporary_files(scratch.path, fs::file_time_type::clock::now());
    stayed = fs::exists(writing[0]);
    return sink("second half");
  });
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(replaced);
  const auto now = read_whole_file(index);
  ASSERT_TRUE(now);
  EXPECT_EQ(std::string(now->begin(), now->end()), "first half, second half");

  // The same age and the same limit as before, but write_file has closed its handle, so nobody
  // holds this one and it must go.
  const fs::path left = scratch.path / (std::string(temporary_file_prefix) + "4242-0-17-0");
  ASSERT_TRUE(write_file(long_path_of(left), "half an index"));
  fs::last_write_time(left, an_hour_ago());
  remove_stale_temporary_files(scratch.path, fs::file_time_type::clock::now());
  EXPECT_TRUE(temporary_files().empty());
}

// The expected text is worked out with the system's own time zone, so the test holds wherever it
// runs: eight hours ahead of UTC it would be 2021-03-04 13:06:07.
TEST(Win32FileSystem, ModificationTimeIsLocalTime) {
  ScratchFolder scratch;
  const fs::path file = scratch.path / "t.txt";
  ASSERT_TRUE(write_file(long_path_of(file), "x"));
  // 2021-03-04 05:06:07 UTC.
  SYSTEMTIME utc{2021, 3, 4, 4, 5, 6, 7, 0};
  FILETIME stamp{};
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &stamp));
  // The right to write attributes is enough for SetFileTime, and the null arguments there leave
  // the creation and access times alone.
  HANDLE handle = CreateFileW(long_path_of(file).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &stamp));
  CloseHandle(handle);

  SYSTEMTIME local{};
  // A null zone means the one currently set, with its daylight saving rule for that date.
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  char expected[32];
  std::snprintf(expected, sizeof expected, "%04u-%02u-%02u %02u:%02u:%02u", local.wYear,
                local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
  EXPECT_EQ(modification_time_text(file), std::string(expected));
  EXPECT_FALSE(modification_time_text(scratch.path / "missing"));
}

TEST(Win32FileSystem, WorkingDirectoryNamesComeAsProgramText) {
  ScratchFolder scratch;
  std::vector<std::string> expected = {"\xE7\x9B\x98\xE7\x9B\xAE\xE5\xBD\x95.pkl",
                                       "\xE7\x9B\xAE\xE5\xBD\x95"};
  ASSERT_TRUE(write_file(long_path_of(scratch.path / L"\u76d8\u76ee\u5f55.pkl"), ""));
  ASSERT_TRUE(make_folder(long_path_of(scratch.path / L"\u76ee\u5f55")));
  // NTFS takes any UTF-16; Wine keeps names as UTF-8 on the host and refuses this one.
  const std::wstring odd{L'n', wchar_t(0xD834), L'.', L'p', L'k', L'l'};
  // Appended to the literal path as raw UTF-16. Whether the file could be made decides if its name
  // is expected, with the lone surrogate as three bytes.
  const bool odd_made = write_file(long_path_of(scratch.path) + L"\\" + odd, "");
  if (odd_made) expected.push_back("n\xED\xA0\xB4.pkl");
  std::sort(expected.begin(), expected.end());

  const fs::path former = fs::current_path();
  fs::current_path(scratch.path);
  auto names = working_directory_names();
  // Goes back before the first check on the result: a failed ASSERT returns at once and would
  // leave the later tests in the scratch folder.
  fs::current_path(former);
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, expected);
  // Skipped only after the comparison, so the other names are checked even where the odd one is
  // refused.
  if (!odd_made) GTEST_SKIP() << "this file system refuses names with an unpaired surrogate";
}

}  // namespace
}  // namespace chazhao
