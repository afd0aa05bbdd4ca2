// Candidates that a hand-made index or an odd tree can hold, over a temporary drive C:.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "content_search_fixture.h"
#include "messages/messages.h"
#include "platform/office/office_files.h"
#include "search/search_commands.h"
#include "support/scratch_folder.h"

namespace chazhao::testing {
namespace {

std::string p(std::string_view text) {
  return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

using HostileCandidates = ContentSearchTest;

TEST_F(HostileCandidates, ANameHoldingNulIsNeverCutToAnotherFile) {
  // Cut at the NUL, the listed name would read the document "real".
  put("real", docx_of(p("secret")));
  const std::string name("real\0.docx", 10);
  write_test_index({{"C:/", {}, {name}}});
  ui.query = "";
  EXPECT_EQ(program6(state, ui), Outcome::failed);
  EXPECT_EQ(ui.results, "C://" + name + "无法打开文件\n");
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[5])});
}

TEST_F(HostileCandidates, DocumentsDeeperThanThePathLimitAreRead) {
  // 30 levels of 200-byte names (about 6 KB) in a folder of its own that the drive links to;
  // its removal goes descriptor-relative.
  ScratchFolder tree;
  std::filesystem::create_directory_symlink(tree.path, drive_folder() / "t");
  std::string record = "C:/t";
  int folder = ::open(tree.path.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 30; ++level) {
    const std::string name(200, static_cast<char>('a' + level % 26));
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
    record += "\\" + name;
  }
  const std::string bytes = docx_of(p("deep budget"));
  const int file = ::openat(folder, "deep.docx", O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(file);
  ::close(folder);
  ASSERT_GT(record.size(), 4096u);
  write_test_index({{"C:/", {"t"}, {}}, {record, {}, {"deep.docx"}}});
  ui.query = "budget";

  EXPECT_EQ(program6(state, ui), Outcome::completed);
  EXPECT_EQ(ui.results, record + "/deep.docx\ndeep budget\n");
}

}  // namespace
}  // namespace chazhao::testing

#endif
