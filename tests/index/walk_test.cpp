#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>

#include "platform/win32_wide_text.h"
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.h"
#endif

#include <algorithm>
#include <atomic>
#include <map>

#include "index/drive_walk.h"
#include "index/index_file.h"
#include "support/drive_map.h"
#include "support/records/directory_records.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::DriveMap;
#ifndef _WIN32
using testing::run_in_child;
#endif
using testing::ScratchFolder;

// The records in the order the walk added them.
std::vector<DirectoryRecord> walk(const fs::path& folder, std::size_t walkers = 1) {
  PackedRecords records;
  const std::atomic<bool> stop{false};
  EXPECT_TRUE(walk_folder_tree(folder, "C:/", false, {walkers, 64}, records, stop));
  return unpack(records);
}

std::vector<DirectoryRecord> sorted(std::vector<DirectoryRecord> records) {
  sort_records(records);
  return records;
}

// One walker, and helpers more than the cores so that they race for the work.
constexpr std::size_t walker_counts[] = {1, 6};

std::vector<std::string> paths_of(const std::vector<DirectoryRecord>& records) {
  std::vector<std::string> paths;
  for (const auto& r : records) paths.push_back(r.dirpath);
  return paths;
}

// The order a top-down depth-first walk must produce, worked out from the records' own
// name lists: a folder, then each folder of its dirnames in turn (links excepted).
std::vector<std::string> depth_first_order(const std::vector<DirectoryRecord>& records,
                                           const std::vector<std::string>& links) {
  std::map<std::string, const DirectoryRecord*> by_path;
  for (const auto& r : records) by_path[r.dirpath] = &r;
  std::vector<std::string> order;
  std::vector<std::string> todo{"C:/"};
  while (!todo.empty()) {
    const std::string path = todo.back();
    todo.pop_back();
    const auto found = by_path.find(path);
    if (found == by_path.end()) continue;
    order.push_back(path);
    const auto& names = found->second->dirnames;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
      const std::string child = path + (path == "C:/" ? "" : "\\") + *name;
      if (std::find(links.begin(), links.end(), child) == links.end()) todo.push_back(child);
    }
  }
  return order;
}

// The folder's names split by kind in readdir's order, links followed: what a record of
// it must hold.
DirectoryRecord expected_record(const fs::path& folder, std::string dirpath) {
  DirectoryRecord record{std::move(dirpath), {}, {}};
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name_text = entry.path().filename().u8string();
    const std::string name(name_text.begin(), name_text.end());
    std::error_code error;
    (fs::is_directory(entry.path(), error) ? record.dirnames : record.filenames).push_back(name);
  }
  return record;
}

TEST(Walk, RecordsEveryFolderTopDownWithNamesInListingOrder) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege that tests do not have on Windows";
#else
  ScratchFolder tree;
  tree.file("top.txt");
  tree.file("a/f1.txt");
  tree.file("a/b/deep.txt");
  tree.folder("empty");
  tree.file("x y/z.txt");
  for (int i = 0; i < 40; ++i) tree.folder("a/b/n" + std::to_string(i));
  fs::create_directory_symlink(tree.path / "a", tree.path / "to-a");
  fs::create_symlink(tree.path / "missing", tree.path / "gone");

  const auto records = walk(tree.path);
  std::vector<std::string> expected_paths{"C:/", "C:/a", "C:/a\\b", "C:/empty", "C:/x y"};
  for (int i = 0; i < 40; ++i) expected_paths.push_back("C:/a\\b\\n" + std::to_string(i));
  auto paths = paths_of(records);
  std::sort(paths.begin(), paths.end());
  std::sort(expected_paths.begin(), expected_paths.end());
  EXPECT_EQ(paths, expected_paths);  // no record for the link to a folder
  EXPECT_EQ(paths_of(records), depth_first_order(records, {"C:/to-a"}));

  const std::map<std::string, fs::path> real = {
      {"C:/", tree.path}, {"C:/a", tree.path / "a"}, {"C:/a\\b", tree.path / "a/b"}};
  for (const auto& record : records) {
    if (!real.contains(record.dirpath)) continue;
    const auto expected = expected_record(real.at(record.dirpath), record.dirpath);
    EXPECT_EQ(record.dirnames, expected.dirnames) << record.dirpath;
    EXPECT_EQ(record.filenames, expected.filenames) << record.dirpath;
  }
  const auto& root = records.front();
  EXPECT_NE(std::find(root.dirnames.begin(), root.dirnames.end(), "to-a"), root.dirnames.end());
  EXPECT_NE(std::find(root.filenames.begin(), root.filenames.end(), "gone"), root.filenames.end());
#endif
}

TEST(Walk, NamesThatAreNotUtf8OrHoldABackslashKeepTheirOwnRecords) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16 and hold no backslash";
#else
  ScratchFolder tree;
  tree.file("caf\xE9/in.txt");
  tree.file("x\\y/in.txt");
  auto paths = paths_of(walk(tree.path));
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"C:/", "C:/caf\xED\xB3\xA9", "C:/x\xED\xB1\x9Cy"}));
#endif
}

// The folder has no record, only its place among the unlisted folders with the reason.
TEST(Walk, FolderThatCannotBeListedIsUnlistedWithItsReasonAndTheWalkGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "the check drops root in a forked child";
#else
  ScratchFolder tree;
  tree.file("locked/inner/x.txt");
  tree.file("open/y.txt");
  fs::permissions(tree.path,
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree.path / "locked", fs::perms::none);
  // Root reads any folder: the walk runs as an ordinary user in a child process then.
  const int status = run_in_child([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(testing::child_cannot_run);
    }
    if (::access(tree.path.c_str(), R_OK | X_OK) != 0) ::_exit(testing::child_cannot_reach);
    for (const std::size_t walkers : walker_counts) {
      const auto records = sorted(walk(tree.path, walkers));
      const auto& names = records.front().dirnames;
      if (paths_of(records) != std::vector<std::string>{"C:/", "C:/open"} ||
          std::find(names.begin(), names.end(), "locked") == names.end()) {
        return false;
      }
      PackedRecords packed;
      const std::atomic<bool> stop{false};
      if (!walk_folder_tree(tree.path, "C:/", false, {walkers, 64}, packed, stop)) return false;
      const std::vector<UnlistedFolder> unlisted = {
          {"C:/locked", std::make_error_code(std::errc::permission_denied)}};
      if (packed.unlisted != unlisted) return false;
    }
    return true;
  });
  if (status == testing::child_cannot_run) GTEST_SKIP() << "cannot drop root here";
  if (status == testing::child_cannot_reach) {
    GTEST_SKIP() << "nobody (uid 65534) cannot reach " << tree.path.string()
                 << ": a folder on the way is closed to other users (TMPDIR in a private "
                    "folder?)";
  }
  EXPECT_EQ(status, 0);
#endif
}

// Makes `levels` nested folders named by `name_at`, and a file end.txt at the bottom. With
// `with_leaves` each level also holds two empty folders made before and after the deeper
// one, named anew per level, so that in creation order, in reverse order and in hashed
// order alike the deeper folder mostly has a sibling still to walk after it. Descriptor-relative,
// since the deepest paths are beyond what a path may be.
#ifdef _WIN32
// Long paths, made with the \\?\ form that lifts the system's limit.
void make_deep_tree(const fs::path& top, int levels, const std::function<std::string(int)>& name_at,
                    bool with_leaves) {
  fs::path folder = top;
  const auto make = [](const fs::path& path) {
    return CreateDirectoryW(long_path_of(path).c_str(), nullptr) != 0;
  };
  for (int level = 0; level < levels; ++level) {
    const fs::path name = testing::native_path(name_at(level));
    if (with_leaves) {
      ASSERT_TRUE(make(folder / ("before" + std::to_string(level))));
    }
    ASSERT_TRUE(make(folder / name));
    if (with_leaves) {
      ASSERT_TRUE(make(folder / ("after" + std::to_string(level))));
    }
    folder /= name;
  }
  const HANDLE end = CreateFileW(long_path_of(folder / "end.txt").c_str(), GENERIC_WRITE, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(end, INVALID_HANDLE_VALUE);
  CloseHandle(end);
}
#else
void make_deep_tree(const fs::path& top, int levels, const std::function<std::string(int)>& name_at,
                    bool with_leaves) {
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < levels; ++level) {
    const std::string name = name_at(level);
    const std::string before = "before" + std::to_string(level);
    const std::string after = "after" + std::to_string(level);
    if (with_leaves) {
      ASSERT_EQ(::mkdirat(folder, before.c_str(), 0755), 0);
    }
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
    if (with_leaves) {
      ASSERT_EQ(::mkdirat(folder, after.c_str(), 0755), 0);
    }
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
  }
  ::close(::openat(folder, "end.txt", O_CREAT | O_WRONLY, 0644));
  ::close(folder);
}
#endif

TEST(Walk, ThreeThousandLevelsWithSiblingsEverywhereNeedFewDescriptors) {
#ifdef _WIN32
  GTEST_SKIP() << "descriptor limits are a POSIX notion";
#else
  ScratchFolder tree(testing::memory_folder());
  constexpr int levels = 3000;
  make_deep_tree(
      tree.path, levels, [](int) { return "d"; }, true);
  // With the descriptor limit far below the depth, every folder must still be found.
  const int status = run_in_child([&] {
    const rlimit low{100, 100};
    if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(testing::child_cannot_run);
    std::string deepest = "C:/d";
    for (int level = 1; level < levels; ++level) deepest += "\\d";
    for (const std::size_t walkers : walker_counts) {
      // All walkers together within the limit, the folders given away included.
      const std::size_t open_folders = 60 / walkers - 1;
      PackedRecords packed;
      const std::atomic<bool> stop{false};
      if (!walk_folder_tree(tree.path, "C:/", false, {walkers, open_folders}, packed, stop)) {
        return false;
      }
      const auto records = unpack(packed);
      if (records.size() != 3 * levels + 1) return false;
      const auto found = std::find_if(records.begin(), records.end(),
                                      [&](const auto& r) { return r.dirpath == deepest; });
      if (found == records.end() || found->filenames != std::vector<std::string>{"end.txt"}) {
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(status, 0);
#endif
}

// Helpers take folders from each other while the walk goes on: many small folders that change
// hands often, one huge folder that keeps one walker busy, and a deep chain walked with few
// descriptors, so that folders are given away from a path that is reopened now and then.
TEST(Walk, HelpersRacingForTheWorkFindTheSameRecordsAsOneWalker) {
#ifdef _WIN32
  GTEST_SKIP() << "the tree holds a symbolic link, which needs a privilege on Windows";
#else
  ScratchFolder tree(testing::memory_folder());
  constexpr int small_folders = 600;
  for (int i = 0; i < small_folders; ++i) {
    const std::string folder = "small/s" + std::to_string(i);
    tree.file(folder + "/a.txt");
    tree.file(folder + "/inner/b.txt");
  }
  constexpr int huge_files = 20000;
  tree.folder("huge");
  for (int i = 0; i < huge_files; ++i) {
    ::close(
        ::open((tree.path / "huge" / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY, 0644));
    if (i % 400 == 0) tree.file("huge/d" + std::to_string(i) + "/x");
  }
  tree.folder("chain");
  constexpr int levels = 200;
  make_deep_tree(
      tree.path / "chain", levels, [](int) { return "c"; }, true);
  fs::create_directory_symlink(tree.path / "small", tree.path / "small/s0/back");

  const std::atomic<bool> stop{false};
  PackedRecords one;
  ASSERT_TRUE(walk_folder_tree(tree.path, "C:/", false, {1, 8}, one, stop));
  const auto expected = sorted(unpack(one));
  const std::size_t folders = 1 + 1 + 2 * small_folders + 1 + huge_files / 400 + 1 + 3 * levels;
  ASSERT_EQ(expected.size(), folders);
  for (int run = 0; run < 3; ++run) {
    PackedRecords many;
    ASSERT_TRUE(walk_folder_tree(tree.path, "C:/", false, {6, 8}, many, stop));
    sort_records(many);
    EXPECT_TRUE(encode_index(unpack(many)) == encode_index(expected)) << "run " << run;
  }
#endif
}

TEST(Walk, PathsLongerThanTheSystemLimitAreWalked) {
#ifdef _WIN32
  // Wine keeps every path within the length its host allows.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
    GTEST_SKIP() << "under Wine paths are held to the host's limit";
  }
#endif
  ScratchFolder tree(testing::memory_folder());
  constexpr int levels = 30;
  const auto name_at = [](int level) {
    return std::string(200, static_cast<char>('a' + level % 26));
  };
  make_deep_tree(tree.path, levels, name_at, false);
  const auto records = walk(tree.path);
  ASSERT_EQ(records.size(), levels + 1u);
  const auto& deepest = records.back();
  EXPECT_GT(deepest.dirpath.size(), 4096u);
  EXPECT_EQ(deepest.dirpath.substr(0, 204), "C:/" + name_at(0) + "\\");
  EXPECT_EQ(deepest.filenames, std::vector<std::string>{"end.txt"});
}

TEST(Walk, BindMountLoopIsListedButNotWalkedAgain) {
#ifdef _WIN32
  GTEST_SKIP() << "bind mounts are Linux's";
#else
  ScratchFolder tree;
  tree.file("x/file.txt");
  tree.folder("x/loop");
  const int status = run_in_child([&] {
    // A mount namespace of the child's own: the loop vanishes with the child.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(tree.path.c_str(), (tree.path / "x/loop").c_str(), nullptr, MS_BIND, nullptr) !=
            0) {
      ::_exit(testing::child_cannot_run);
    }
    for (const std::size_t walkers : walker_counts) {
      const auto records = sorted(walk(tree.path, walkers));
      if (paths_of(records) != std::vector<std::string>{"C:/", "C:/x"} ||
          records[1].dirnames != std::vector<std::string>{"loop"}) {
        return false;
      }
    }
    return true;
  });
  if (status == testing::child_cannot_run) GTEST_SKIP() << "no bind mounts here";
  EXPECT_EQ(status, 0);
#endif
}

TEST(Walk, RootThatCannotBeOpenedIsUnlistedAndAddsNoRecord) {
  ScratchFolder tree;
  PackedRecords records;
  const std::atomic<bool> stop{false};
  EXPECT_TRUE(walk_folder_tree(tree.path / "missing", "D:/", false, {1, 64}, records, stop));
  EXPECT_TRUE(records.records.empty());
  ASSERT_EQ(records.unlisted.size(), 1u);
  EXPECT_EQ(records.unlisted[0].path, "D:/");
  EXPECT_EQ(records.unlisted[0].error, std::errc::no_such_file_or_directory);
}

TEST(Walk, StopsEarlyOnceAsked) {
  ScratchFolder tree;
  tree.file("a/b/c.txt");
  for (const std::size_t walkers : walker_counts) {
    PackedRecords records;
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(walk_folder_tree(tree.path, "C:/", false, {walkers, 64}, records, stop));
    EXPECT_LE(records.records.size(), 1u);
  }
}

TEST(Findall, WalksTheFolderOfTheDriveAndNothingForAnAbsentDrive) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  DriveMap map;
  ScratchFolder tree;
  tree.file("Windows/System32/x.dll");
  map.add('c', tree.path);
  PackedRecords records;
  const std::atomic<bool> stop{false};
  EXPECT_TRUE(findall("C:/", records, stop));
  EXPECT_EQ(paths_of(sorted(unpack(records))),
            (std::vector<std::string>{"C:/", "C:/Windows", "C:/Windows\\System32"}));
  EXPECT_TRUE(findall("D:/", records, stop));
  EXPECT_EQ(records.records.size(), 3u);
}

}  // namespace
}  // namespace chazhao
