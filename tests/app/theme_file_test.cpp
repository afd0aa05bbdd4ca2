#include "app/theme_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_folder.h"

namespace chazhao {
namespace {

using testing::folder_listing;
using testing::FullDisk;
using testing::read_file;
using testing::ScratchFolder;
using testing::write_file;

enum class Entry { missing, file, folder };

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
    ScratchFolder folder;
    if (c.entry == Entry::file) write_file("zhuti.txt", c.content);
    if (c.entry == Entry::folder) std::filesystem::create_directory("zhuti.txt");
    EXPECT_EQ(read_theme_name(), c.expected);
  }
}

TEST(WriteThemeName, ReplacesTheFileWithExactlyTheNameAndLeavesNothingElse) {
  ScratchFolder folder;
  write_file("zhuti.txt", "a much longer former content\n");
  ASSERT_TRUE(write_theme_name("ember"));
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  ASSERT_TRUE(write_theme_name("nightfall"));
  EXPECT_EQ(read_file("zhuti.txt"), "nightfall");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
  EXPECT_EQ(read_theme_name(), "nightfall");
}

TEST(WriteThemeName, CreatesTheFileWhenThereIsNone) {
  ScratchFolder folder;
  ASSERT_TRUE(write_theme_name("vapor"));
  EXPECT_EQ(read_file("zhuti.txt"), "vapor");
}

TEST(WriteThemeName, FailedWriteKeepsTheFormerContent) {
  ScratchFolder folder;
  write_file("zhuti.txt", "ember");
  {
    FullDisk full;
    EXPECT_FALSE(write_theme_name("nightfall"));
  }
  EXPECT_EQ(read_file("zhuti.txt"), "ember");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
}

TEST(WriteThemeName, FolderInTheWayIsLeftAlone) {
  ScratchFolder folder;
  std::filesystem::create_directory("zhuti.txt");
  write_file("zhuti.txt/keep", "x");
  EXPECT_FALSE(write_theme_name("ember"));
  EXPECT_EQ(read_file("zhuti.txt/keep"), "x");
  EXPECT_EQ(folder_listing(), "zhuti.txt ");
}

}  // namespace
}  // namespace chazhao
