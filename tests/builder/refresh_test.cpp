/*
 * Runs program1, the refresh of the index, on small folder trees that stand in for drives, with a
 * recording user interface in place of the window. Each test builds a RefreshScene, ticks drives,
 * runs the refresh and then compares the recorded dialogs and progress, the list panll and the
 * index file. Together they pin down that panll and the index change only when a refresh
 * completes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "index/builder.h"
#include "index/commands.h"
#include "index/index_file.h"
#include "messages/messages.h"
#include "platform/scratch_folder.h"
#include "support/recording_ui.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::DriveMap;
using testing::RecordedDialog;
using testing::RecordingUi;
using testing::ScratchFolder;
using testing::WorkingDirectory;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Relative, so it is resolved at each use against the working directory of the scene then alive.
const fs::path index_path{std::string(index_file_name)};

// Two drives with small trees, a working directory of the test's own.
struct RefreshScene {
  // Declared first and so destroyed last: the working directory outlives the other members.
  WorkingDirectory cwd;
  DriveMap map;
  ScratchFolder trees;
  AppState state;
  RecordingUi ui;

  RefreshScene() {
    trees.file("c/Windows/System32/drivers/x.sys");
    trees.file("c/Program Files/Common Files/a.dll");
    trees.file("c/Program Files (x86)/b.exe");
    trees.file("c/readme.txt");
    trees.folder("d");  // an empty drive
    map.add('c', trees.path / "c");
    map.add('d', trees.path / "d");
    state.drives = {"C:/", "D:/"};
    state.panll = {"Q:/"};  // what an earlier report left
  }
};

TEST(Refresh, NothingTickedShowsMessageOneAndTouchesNothingElse) {
  RefreshScene scene;
  scene.ui.results = "earlier results";
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::failed);
  EXPECT_EQ(scene.ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[1]), 870, 500}}));
  EXPECT_EQ(scene.ui.results, "earlier results");
  EXPECT_TRUE(scene.ui.progress_log.empty());
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"Q:/"});
  EXPECT_FALSE(fs::exists(index_path));
}

TEST(Refresh, BothDrivesInParallelWriteTheSameIndexAsOneAfterTheOther) {
  RefreshScene scene;
  scene.ui.ticked = {"C:/", "D:/"};
  scene.ui.results = "earlier results";
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::completed);

  EXPECT_EQ(scene.ui.results, "['C:/', 'D:/']目录建立中请等待......\n");
  // The maximum is the number of ticked drives, and the value rises by one per drive. Events are
  // processed once per step, hence 2 below.
  EXPECT_EQ(scene.ui.progress_log,
            (std::vector<std::string>{"max 2", "value 1", "value 2", "stop"}));
  EXPECT_EQ(scene.ui.events_processed, 2);
  EXPECT_EQ(scene.ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[2]), 870, 500}}));
  EXPECT_EQ(scene.state.panll, (std::vector<std::string>{"C:/", "D:/"}));

  // The reference result: both drives walked in turn into one list, then sorted. Equal bytes show
  // that the order in which the parallel walks finish leaves no trace in the index.
  std::vector<DirectoryRecord> one_by_one;
  // Never set, so both walks run to their end.
  const std::atomic<bool> stop{false};
  findall("C:/", one_by_one, stop);
  findall("D:/", one_by_one, stop);
  sort_records(one_by_one);
  EXPECT_EQ(file_bytes(index_path), encode_index(one_by_one));

  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  std::vector<std::string> paths;
  for (const auto& record : index->records()) paths.emplace_back(record.dirpath);
  // Paths sort by bytes, not as a tree: a space (0x20) comes before a backslash (0x5C), so
  // "Program Files (x86)" stands between "Program Files" and its subfolder. The drive's own slash
  // joins the first level, a backslash the deeper ones.
  EXPECT_EQ(paths, (std::vector<std::string>{"C:/", "C:/Program Files", "C:/Program Files (x86)",
                                             "C:/Program Files\\Common Files", "C:/Windows",
                                             "C:/Windows\\System32",
                                             "C:/Windows\\System32\\drivers", "D:/"}));
  EXPECT_TRUE(index->records().back().dirnames.empty());  // the empty drive: one bare record
  EXPECT_TRUE(index->records().back().filenames.empty());
}

TEST(Refresh, StartsFromNothingEachTime) {
  RefreshScene scene;
  scene.ui.ticked = {"D:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  // The first run indexed only D:, so a record with another prefix would be left over from it.
  for (const auto& record : index->records()) EXPECT_EQ(record.dirpath.substr(0, 3), "C:/");
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"C:/"});
}

TEST(Refresh, IndexThatCannotBeWrittenStopsBeforeTheLastSteps) {
  RefreshScene scene;
  // A folder with something in it where the index file belongs: nothing can replace it.
  scene.cwd.folder.file(std::string(index_file_name) + "/keep.txt", "kept");
  scene.ui.ticked = {"C:/"};
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::failed);
  EXPECT_TRUE(scene.ui.dialogs.empty());
  // The list still holds its old value because it is replaced only after the index has been
  // written.
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"Q:/"});
  EXPECT_EQ(scene.ui.progress_log, (std::vector<std::string>{"max 1", "value 1"}));  // stays full
  EXPECT_EQ(file_bytes(index_path / "keep.txt"), "kept");
}

TEST(Refresh, ClosingTheWindowDuringTheWalkKeepsTheFormerIndex) {
  RefreshScene scene;
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  const std::string former = file_bytes(index_path);
  // A fresh recorder drops the dialogs and counts of the first run, so the checks below see the
  // second one alone.
  scene.ui = RecordingUi{};
  scene.ui.ticked = {"C:/", "D:/"};
  // False reports that the window was closed. The refresh must then stop asking, so exactly one
  // call is counted although two drives are ticked.
  scene.ui.on_process_events = [] { return false; };
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::failed);
  EXPECT_EQ(scene.ui.events_processed, 1);
  EXPECT_TRUE(scene.ui.dialogs.empty());
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"C:/"});
  // The earlier index stays byte for byte, and panll above still names the one drive it covers.
  EXPECT_EQ(file_bytes(index_path), former);
}

TEST(Refresh, TickedDriveWhoseFolderIsGoneStillCountsAsCovered) {
  RefreshScene scene;
  scene.ui.ticked = {"C:/", "E:/"};  // E: went away since start-up
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  // The vanished drive adds no records, yet it is listed with the others: panll follows the ticks,
  // not what the walk found.
  EXPECT_EQ(scene.state.panll, (std::vector<std::string>{"C:/", "E:/"}));
  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  for (const auto& record : index->records()) EXPECT_EQ(record.dirpath.substr(0, 3), "C:/");
}

}  // namespace
}  // namespace chazhao
