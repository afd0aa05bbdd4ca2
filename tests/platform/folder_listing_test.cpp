/*
 * Runs the folder listing and path queries against real scratch trees and the machine's own
 * mounts. A folder is opened first, and the resulting handle then serves to list it, open folders
 * inside it or ask about its file system. Plain readdir is the reference for names and their
 * order.
 */
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "platform/file_system.h"
#include "support/working_directory.h"

namespace chazhao {
namespace {

using testing::ScratchFolder;
using testing::WorkingDirectory;

// What readdir says about a folder: the order the file system gives.
std::vector<std::string> readdir_order(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // readdir also reports the folder itself and its parent, which the listing is expected to
    // leave out.
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

TEST(FolderListing, GivesEveryEntryWithItsKindInListingOrder) {
  ScratchFolder tree;
  tree.folder("sub");
  tree.file("plain.txt");
  tree.file("back\\slash");
  std::filesystem::create_directory_symlink(tree.path / "sub", tree.path / "to-sub");
  std::filesystem::create_symlink(tree.path / "plain.txt", tree.path / "to-file");
  // The target is never created, so this link leads nowhere.
  std::filesystem::create_symlink(tree.path / "gone", tree.path / "dangling");
  ::mkfifo((tree.path / "pipe").c_str(), 0600);
  for (int i = 0; i < 300; ++i) tree.file("many-" + std::to_string(i));

  auto folder = open_folder(tree.path);
  ASSERT_TRUE(folder);
  FolderListing listing;
  ASSERT_TRUE(list_folder(*folder, listing));
  std::vector<std::string> names;
  std::map<std::string, EntryKind> kinds;
  for (const auto& entry : listing.entries) {
    names.emplace_back(listing.name(entry));
    // The name was just appended, so the last index of names is this entry's own position in the
    // listing.
    kinds[names.back()] = listing.entries[names.size() - 1].kind;
  }
  auto expected = readdir_order(tree.path);
  // The listing gives a backslash inside a name as the lone surrogate U+DC5C, bytes ED B1 9C,
  // while readdir gives the raw byte 5C. Only the whole name that matches is swapped.
  std::replace(expected.begin(), expected.end(), std::string("back\\slash"),
               std::string("back\xED\xB1\x9Cslash"));
  // Neither side is sorted, so a listing with the right names in another order fails.
  EXPECT_EQ(names, expected);
  EXPECT_EQ(kinds["sub"], EntryKind::folder);
  EXPECT_EQ(kinds["to-sub"], EntryKind::link_to_folder);
  EXPECT_EQ(kinds["plain.txt"], EntryKind::file);
  EXPECT_EQ(kinds["to-file"], EntryKind::file);
  // Whatever does not lead to a folder counts as a file, including a broken link and a pipe.
  EXPECT_EQ(kinds["dangling"], EntryKind::file);
  EXPECT_EQ(kinds["pipe"], EntryKind::file);

  // A folder inside is opened by its name, a link to a folder is not followed.
  auto sub = open_folder_inside(*folder, "sub");
  ASSERT_TRUE(sub);
  // The listing still holds the parent's entries here; finding it empty afterwards shows that each
  // call replaces the old content.
  ASSERT_TRUE(list_folder(*sub, listing));
  EXPECT_TRUE(listing.entries.empty());
  EXPECT_FALSE(open_folder_inside(*folder, "to-sub"));
  EXPECT_FALSE(open_folder_inside(*folder, "plain.txt"));
  EXPECT_FALSE(open_folder_inside(*folder, "missing"));
}

TEST(FolderListing, TellsTheKernelsOwnFileSystemsFromOrdinaryOnes) {
  struct Case {
    const char* path;
    bool pseudo;
  };
  const Case cases[] = {{"/proc", true},    {"/sys", true}, {"/dev", true},
                        {"/dev/pts", true}, {"/", false},   {"/tmp", false}};
  for (const auto& [path, pseudo] : cases) {
    auto folder = open_folder(path);
    if (!folder) continue;  // not every machine mounts them all
    EXPECT_EQ(is_kernel_pseudo_file_system(*folder), pseudo) << path;
  }
  // A scratch folder always exists, so at least one ordinary file system is checked even where
  // mounts above were skipped.
  ScratchFolder scratch;
  auto folder = open_folder(scratch.path);
  ASSERT_TRUE(folder);
  EXPECT_FALSE(is_kernel_pseudo_file_system(*folder));
}

TEST(FileSystem, AnswersAboutFilesFoldersTimesAndTheWorkingDirectory) {
  WorkingDirectory cwd;
  ScratchFolder& here = cwd.folder;
  const auto file = here.file("f.txt", "x");
  const auto folder = here.folder("d");
  std::filesystem::create_symlink(here.path / "gone", here.path / "dangling");

  EXPECT_TRUE(exists_as_file_or_folder(file));
  EXPECT_TRUE(exists_as_file_or_folder(folder));
  // The link itself exists, but the question is about its target.
  EXPECT_FALSE(exists_as_file_or_folder(here.path / "dangling"));
  EXPECT_TRUE(is_existing_regular_file(file));
  EXPECT_FALSE(is_existing_regular_file(folder));
  EXPECT_FALSE(is_existing_regular_file(here.path / "missing"));

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // The first time is for access, the second for modification. The expected text is local time,
  // hence the zone set to UTC beforehand.
  const struct timespec times[2] = {{1614834367, 0}, {1614834367, 0}};  // 2021-03-04 05:06:07
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(modification_time_text(file), "2021-03-04 05:06:07");
  EXPECT_EQ(modification_time_text(here.path / "missing"), std::nullopt);

  // An empty optional would compare unequal to the reference, so this also checks that the read
  // succeeded.
  EXPECT_EQ(working_directory_names(), readdir_order("."));
  // The three are f.txt, d and the dangling link, which is listed although its target is missing.
  EXPECT_EQ(working_directory_names()->size(), 3u);
}

}  // namespace
}  // namespace chazhao
