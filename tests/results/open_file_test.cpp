/*
 * Feeds lines of text, as a results list would hold them, to the actions that open a file or
 * folder, and checks what they would have opened. A drive map turns C: into a scratch folder, a
 * callback in the state records each path instead of opening it, and the recording window collects
 * the dialogs. A line therefore ends either in one recorded path or in one dialog.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "results/result_actions.h"
#include "support/drive_map.h"
#include "support/recording_ui.h"

namespace chazhao {
namespace {

using testing::DriveMap;
using testing::RecordingUi;
using testing::ScratchFolder;

// Drive C: stands for a scratch folder holding a.txt and the folder sub with b.txt.
struct OpenFixture : ::testing::Test {
  ScratchFolder tree;
  DriveMap map;
  std::vector<std::filesystem::path> opened;
  AppState state;
  RecordingUi ui;

  OpenFixture() {
    tree.file("c/a.txt", "a");
    tree.file("c/sub/b.txt", "b");
    map.add('c', tree.path / "c");
    state.open_path = [this](const std::filesystem::path& p) { opened.push_back(p); };
  }
};

using OpenAction = std::function<void(AppState&, Ui&, std::string_view)>;

const std::pair<const char*, OpenAction> open_actions[] = {
    {"open_file", open_file},
    {"open_file_link", open_file_link},
    {"open1", open1},
};

TEST_F(OpenFixture, ExistingFilesAndFoldersOpenOnceAndShowNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"C://a.txt", "c/a.txt"},
      {"C:/sub/b.txt", "c/sub/b.txt"},
      {"C:/sub", "c/sub"},
  };
  for (const auto& [name, action] : open_actions) {
    for (const auto& [line, relative] : cases) {
      SCOPED_TRACE(std::string(name) + " " + line);
      opened.clear();
      action(state, ui, line);
      ASSERT_EQ(opened.size(), 1u);
      // Compares the files themselves, not the spelling, since a path through the drive's symbolic
      // link may be written differently from the one in tree.
      EXPECT_TRUE(std::filesystem::equivalent(opened[0], tree.path / relative));
    }
  }
  EXPECT_TRUE(ui.dialogs.empty());
}

TEST_F(OpenFixture, FilesDeeperThanThePathLimitAreFoundAndHandedOnWhole) {
  // 30 levels of 200-byte names: about 6 KB, beyond what one path may be.
  std::string record = "C:/";
  // A path this long cannot be looked up whole, so the result is compared as text further down,
  // and links have to be resolved beforehand. For the same reason each level is made relative to
  // its parent's descriptor.
  std::filesystem::path real = std::filesystem::canonical(tree.path / "c");
  int folder = ::open(real.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 30; ++level) {
    const std::string name(200, static_cast<char>('a' + level % 26));
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
    // Levels are joined by backslashes, while the drive and deep.txt use a slash, so both
    // separators are tried in one line.
    record += (level == 0 ? "" : "\\") + name;
    real /= name;
  }
  ::close(::openat(folder, "deep.txt", O_CREAT | O_WRONLY, 0644));
  ::close(folder);
  ASSERT_GT(real.native().size(), 4096u);

  for (const std::string& line : {record, record + "/deep.txt"}) {
    opened.clear();
    open_file(state, ui, line);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], line == record ? real : real / "deep.txt");
  }
  // Exactly one dialog in the end also shows that the two long lines before it raised none.
  open_file(state, ui, record + "/missing.txt");
  EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[0])});
}

TEST_F(OpenFixture, WhatIsNotAnExistingPathShowsMessageZeroAndOpensNothing) {
  // The last case needs its explicit length: 9 bytes of path, the NUL and 5 of .docx make 15,
  // where a plain literal would stop at the NUL.
  const std::string cases[] = {
      "C://gone.txt",  // removed since the index was built
      "D://a.txt",     // no such drive
      "未找到内容!",   // a content line kept by the search within results
      "",              // an empty line
      // A NUL from a hand-made index: cut there, the path would name C://a.txt.
      std::string("C://a.txt\0.docx", 15),
  };
  for (const auto& [name, action] : open_actions) {
    for (const std::string& line : cases) {
      SCOPED_TRACE(std::string(name) + " " + line);
      ui.dialogs.clear();
      action(state, ui, line);
      EXPECT_EQ(ui.dialog_texts(), std::vector<std::string>{std::string(wing[0])});
      ASSERT_EQ(ui.dialogs.size(), 1u);
      EXPECT_EQ(ui.dialogs[0].x, dialog_x);
      EXPECT_EQ(ui.dialogs[0].y, dialog_y);
    }
  }
  // The list is not cleared between cases, so this one check covers all the runs above.
  EXPECT_TRUE(opened.empty());
}

TEST_F(OpenFixture, ClearTextEmptiesTheResultsArea) {
  ui.append_text("plain\n");
  const std::vector<std::string> lines = {"C://a.txt"};
  ui.append_link_lines(testing::link_lines_of(lines));
  clear_text(ui);
  EXPECT_EQ(ui.results_text(), "");
}

}  // namespace
}  // namespace chazhao
