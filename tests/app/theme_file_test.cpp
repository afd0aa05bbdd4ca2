/*
 * Checks reading and writing of zhuti.txt on real files, in a new working directory for each case.
 * Reading runs through a table of file contents; writing is judged by the resulting bytes, the
 * permissions and a listing that would show any leftover file. Failures are provoked by a size
 * limit, by a folder in the file's place and by a read-only file.
 */
#include "app/theme_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/full_disk.h"
#include "support/scratch_folder.h"
#include "support/working_directory.h"

namespace chazhao {
namespace {

using testing::child_cannot_run;
using testing::folder_listing;
using testing::FullDisk;
using testing::read_file;
using testing::run_in_child;
using testing::WorkingDirectory;
using testing::write_file;
namespace fs = std::filesystem;

// The user id and group id of nobody on Debian.
constexpr uid_t nobody = 65534;

enum class Entry { missing, file, folder };

// The content is used only when the entry is a file; for the other two kinds it stays empty.
struct ReadCase {
  const char* what;
  Entry entry;
  std::string content;
  std::string expected;
};

TEST(ReadThemeName, TakesTheWholeFileOrFallsBackToVapor) {
  const ReadCase cases[] = {
      {"no theme file", Entry::missing, "", "vapor"},
      {"empty file", Entry::file, "", "vapor"},
      {"a folder named zhuti.txt", Entry::folder, "", "vapor"},
      {"a plain name", Entry::file, "glacier", "glacier"},
      {"trailing line break kept", Entry::file, "glacier\n", "glacier\n"},
      {"spaces kept", Entry::file, " ember ", " ember "},
      {"any text at all", Entry::file, "[exit 1]$x{", "[exit 1]$x{"},
      {"chinese text", Entry::file, "主题", "主题"},
      {"a file far too big to hold a name", Entry::file, std::string(1 << 20, 'a'), "vapor"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row, so that no zhuti.txt from the row before is found.
    WorkingDirectory folder;
    if (c.entry == Entry::file) write_file("zhuti.txt", c.content);
    if (c.entry == Entry::folder) std::filesystem::create_directory("zhuti.txt");
    EXPECT_EQ(read_theme_name(), c.expected);
  }
}

TEST(WriteThemeName, ReplacesTheFileWithExactlyTheNameAndLeavesNothingElse) {
  WorkingDirectory folder;
  // At 29 bytes this is longer than the 5 of "ember", so writing over it without cutting the rest
  // off would leave a visible tail.
  write_file("zhuti.txt", "a much longer former content\n");
  ASSERT_TRUE(write_theme_name("ember"));
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  ASSERT_TRUE(write_theme_name("nightfall"));
  EXPECT_EQ(read_file("zhuti.txt"), "nightfall");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
  EXPECT_EQ(read_theme_name(), "nightfall");
}

TEST(WriteThemeName, CreatesTheFileWhenThereIsNone) {
  WorkingDirectory folder;
  ASSERT_TRUE(write_theme_name("vapor"));
  EXPECT_EQ(read_file("zhuti.txt"), "vapor");
}

TEST(WriteThemeName, FailedWriteKeepsTheFormerContent) {
  WorkingDirectory folder;
  write_file("zhuti.txt", "ember");
  {
    FullDisk full;
    EXPECT_FALSE(write_theme_name("nightfall"));
  }
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
}

TEST(WriteThemeName, FolderInTheWayIsLeftAlone) {
  WorkingDirectory folder;
  std::filesystem::create_directory("zhuti.txt");
  // The file inside shows that the folder survives together with its content.
  write_file("zhuti.txt/keep", "x");
  EXPECT_FALSE(write_theme_name("ember"));
  EXPECT_EQ(read_file("zhuti.txt/keep"), "x");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
}

TEST(WriteThemeName, ReplacedFileKeepsItsPermissions) {
  WorkingDirectory folder;
  write_file("zhuti.txt", "ember");
  // This is mode 0640. A file created anew under the common umask 022 would get 0644, so a
  // replacement that did not carry the mode over would be noticed.
  const auto kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions("zhuti.txt", kept);
  ASSERT_TRUE(write_theme_name("nightfall"));
  EXPECT_EQ(read_file("zhuti.txt"), "nightfall");
  EXPECT_EQ(fs::status("zhuti.txt").permissions(), kept);
}

TEST(WriteThemeName, ReadOnlyFileKeepsItsContent) {
  WorkingDirectory folder;
  write_file("zhuti.txt", "ember");
  fs::permissions("zhuti.txt", fs::perms::owner_read | fs::perms::group_read);
  // Permissions do not bind the superuser: the check runs as nobody, in a folder that nobody
  // owns, so that a rename over the file would succeed where a write into it may not.
  const int status = run_in_child([&] {
    if (::geteuid() == 0) {
      // The order matters: the folder is handed over while still root, and the group changes
      // before the user, because after setuid the process may no longer change its group. It
      // happens in a child since the test program could not become root again.
      if (::chown(folder.folder.path.c_str(), nobody, nobody) != 0 || ::setgid(nobody) != 0 ||
          ::setuid(nobody) != 0) {
        ::_exit(child_cannot_run);
      }
    }
    // A refused write gives true here, which the parent expects to see as status 0.
    return !write_theme_name("nightfall");
  });
  if (status == child_cannot_run) GTEST_SKIP() << "cannot become an ordinary user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
  EXPECT_EQ(fs::status("zhuti.txt").permissions(), fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace
}  // namespace chazhao
