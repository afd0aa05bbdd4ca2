#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <string>

#include "platform/file_bytes.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

using testing::ScratchFolder;

TEST(FileBytes, WholeFileReadsBackAndIsIntact) {
  ScratchFolder folder;
  std::string content(100000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  const auto file = folder.file("whole", content);
  const auto bytes = load_whole_file(file);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->data(), bytes->size()), content);
  EXPECT_TRUE(bytes->intact());
  const auto empty = load_whole_file(folder.file("empty"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 0u);
  EXPECT_TRUE(empty->intact());
}

#ifndef _WIN32
// Another program cuts the file short while its bytes are held: the bytes past the cut read as
// zeros instead of ending the program, and the bytes tell that they are no longer the file's.
TEST(FileBytes, FileCutShortWhileHeldReadsAsZerosAndIsNoLongerIntact) {
  ScratchFolder folder;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::string content(8 * page, 'x');
  const auto file = folder.file("cut", content);
  const auto bytes = load_whole_file(file);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_TRUE(bytes->intact());
  ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(page)), 0);
  const char* data = bytes->data();
  const bool all_zero_after =
      std::all_of(data + 2 * page, data + content.size(), [](char c) { return c == '\0'; });
  if (bytes->intact()) {
    // Not mapped here (copied): the bytes are still all there.
    EXPECT_EQ(std::string(data, bytes->size()), content);
    GTEST_SKIP() << "the file's bytes were copied, not mapped";
  }
  EXPECT_TRUE(all_zero_after);
  // The other copies share what they tell.
  const FileBytes copy = *bytes;
  EXPECT_FALSE(copy.intact());
  // A file read afresh after the cut is intact again.
  const auto again = load_whole_file(file);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->size(), page);
  EXPECT_TRUE(again->intact());
}
#endif

}  // namespace
}  // namespace chazhao
