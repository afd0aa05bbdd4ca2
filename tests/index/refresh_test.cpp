#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#include <sys/resource.h>

#include "support/child_process.h"
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>

#include "index/drive_walk.h"
#include "index/index_file.h"
#include "index/refresh.h"
#include "index_bytes.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "support/address_limit.h"
#include "support/drive_map.h"
#include "support/long_name_chain.h"
#include "support/recording_ui.h"
#include "support/records/directory_records.h"
#include "support/scratch_folder.h"
#include "support/working_directory.h"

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

const fs::path index_path = testing::native_path(index_file_name);

// Two drives with small trees, a working directory of the test's own.
struct RefreshScene {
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
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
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
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  scene.ui.ticked = {"C:/", "D:/"};
  scene.ui.results = "earlier results";
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::completed);

  EXPECT_EQ(scene.ui.results, "['C:/', 'D:/']目录建立中请等待......\n");
  EXPECT_EQ(scene.ui.progress_log,
            (std::vector<std::string>{"max 2", "value 1", "value 2", "stop"}));
  EXPECT_EQ(scene.ui.events_processed, 2);
  EXPECT_EQ(scene.ui.dialogs, (std::vector<RecordedDialog>{{std::string(wing[2]), 870, 500}}));
  EXPECT_EQ(scene.state.panll, (std::vector<std::string>{"C:/", "D:/"}));

  // Each drive by one thread alone, one drive after the other.
  PackedRecords one_by_one;
  const std::atomic<bool> stop{false};
  ASSERT_TRUE(findall("C:/", one_by_one, stop, {1, 64}));
  ASSERT_TRUE(findall("D:/", one_by_one, stop, {1, 64}));
  auto expected = unpack(one_by_one);
  sort_records(expected);
  EXPECT_EQ(file_bytes(index_path), encode_index(expected));

  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  std::vector<std::string> paths;
  for (const auto& record : (*index)) paths.emplace_back(record.dirpath);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:/", "C:/Program Files", "C:/Program Files (x86)",
                                             "C:/Program Files\\Common Files", "C:/Windows",
                                             "C:/Windows\\System32",
                                             "C:/Windows\\System32\\drivers", "D:/"}));
  EXPECT_TRUE((*index).back().dirnames.empty());  // the empty drive: one bare record
  EXPECT_TRUE((*index).back().filenames.empty());
}

TEST(Refresh, StartsFromNothingEachTime) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  scene.ui.ticked = {"D:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  for (const auto& record : (*index)) EXPECT_EQ(record.dirpath.substr(0, 3), "C:/");
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"C:/"});
}

TEST(Refresh, IndexThatCannotBeWrittenStopsBeforeTheLastSteps) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  // A folder with something in it where the index file belongs: nothing can replace it.
  scene.cwd.folder.file(std::string(index_file_name) + "/keep.txt", "kept");
  scene.ui.ticked = {"C:/"};
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::failed);
  EXPECT_TRUE(scene.ui.dialogs.empty());
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"Q:/"});
  EXPECT_EQ(scene.ui.progress_log, (std::vector<std::string>{"max 1", "value 1"}));  // stays full
  EXPECT_EQ(file_bytes(index_path / "keep.txt"), "kept");
}

TEST(Refresh, ClosingTheWindowDuringTheWalkKeepsTheFormerIndex) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  const std::string former = file_bytes(index_path);
  scene.ui = RecordingUi{};
  scene.ui.ticked = {"C:/", "D:/"};
  scene.ui.on_process_events = [] { return false; };
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::window_lost);
  EXPECT_EQ(scene.ui.events_processed, 1);
  EXPECT_TRUE(scene.ui.dialogs.empty());
  EXPECT_EQ(scene.state.panll, std::vector<std::string>{"C:/"});
  EXPECT_EQ(file_bytes(index_path), former);
}

TEST(Refresh, TickedDriveWhoseFolderIsGoneStillCountsAsCovered) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  scene.ui.ticked = {"C:/", "E:/"};  // E: went away since start-up
  EXPECT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  EXPECT_EQ(scene.state.panll, (std::vector<std::string>{"C:/", "E:/"}));
  const auto index = read_index(index_path);
  ASSERT_TRUE(index);
  for (const auto& record : (*index)) EXPECT_EQ(record.dirpath.substr(0, 3), "C:/");
}

TEST(Refresh, RemovesTemporaryFilesThatAKilledRefreshLeftAndNothingElse) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  const std::string prefix(temporary_file_prefix);
  const auto now = fs::file_time_type::clock::now();
  scene.cwd.folder.file(prefix + "4242-0-17-0", "half an index");
  fs::last_write_time(prefix + "4242-0-17-0", now - std::chrono::hours(1));
  // Written after this refresh began: another refresh's, still being written.
  scene.cwd.folder.file(prefix + "4343-0-18-0", "being written");
  fs::last_write_time(prefix + "4343-0-18-0", now + std::chrono::hours(1));
  scene.cwd.folder.file("chazhao-new-notes.txt", "the user's");
  fs::last_write_time("chazhao-new-notes.txt", now - std::chrono::hours(1));
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{prefix + "4343-0-18-0", "chazhao-new-notes.txt",
                                             std::string(index_file_name)}));
}

// A refresh that runs while another is writing its new index, however long ago that one last
// wrote (a large index, a slow disk, a flush to disk): both end in place, the later one last.
TEST(Refresh, LeavesTheNewIndexOfAnotherRefreshThatIsStillWriting) {
  if (!testing::drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  RefreshScene scene;
  scene.ui.ticked = {"C:/"};
  const std::string theirs = encode_index(std::vector<DirectoryRecord>{{"C:/", {}, {"theirs"}}});
  Outcome ours = Outcome::failed;
  const bool written = replace_file_atomically(index_path, [&](const ContentSink& sink) {
    if (!sink(std::string_view(theirs).substr(0, 8))) return false;
    for (const auto& entry : fs::directory_iterator(".")) {
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ours = program1(scene.state, scene.ui);
    return sink(std::string_view(theirs).substr(8));
  });
  EXPECT_EQ(ours, Outcome::completed);
  EXPECT_TRUE(written);
  EXPECT_EQ(file_bytes(index_path), theirs);
}

// Under an address-space limit in a child: POSIX only, plain builds only (see
// support/address_limit.h), where the drive map points the drives at test folders.
#if !defined(_WIN32) && !defined(CHAZHAO_NO_ADDRESS_LIMIT)

TEST(Refresh, RunningOutOfMemoryThrowsAndKeepsTheFormerIndex) {
  RefreshScene scene;
  scene.ui.ticked = {"C:/"};
  ASSERT_EQ(program1(scene.state, scene.ui), Outcome::completed);
  const std::string former = file_bytes(index_path);
  ScratchFolder chain(testing::memory_folder());
  // About 1.1 GB of paths: beyond the limit below, however much of the address space the
  // earlier threads' heaps already hold for reuse, and however the drives are walked.
  testing::make_chain_of_long_names(chain.path, 3000);
  scene.map.add('e', chain.path);
  scene.ui = RecordingUi{};
  scene.ui.ticked = {"C:/", "E:/"};
  const int status = testing::run_in_child([&] {
    // Room for the threads, not for the records.
    if (!testing::limit_address_space_to_room(rlim_t{64} << 20)) {
      ::_exit(testing::child_cannot_run);
    }
    bool ran_out = false;
    try {
      program1(scene.state, scene.ui);
    } catch (const std::bad_alloc&) {
      ran_out = true;
    }
    return ran_out && scene.ui.dialogs.empty() &&
           scene.state.panll == std::vector<std::string>{"C:/"} && file_bytes(index_path) == former;
  });
  if (status == testing::child_cannot_run) GTEST_SKIP() << "cannot limit memory here";
  EXPECT_EQ(status, 0);
}

TEST(Refresh, RecordsThatFitTheRoomOfOneWalkerAreFoundHoweverManyWalkersStarted) {
  RefreshScene scene;
  ScratchFolder chain(testing::memory_folder());
  // About 20 MB of paths, in one chain: a walk that one walker does alone.
  constexpr int levels = 400;
  testing::make_chain_of_long_names(chain.path, levels);
  scene.map.add('e', chain.path);
  scene.ui.ticked = {"E:/"};
  const int status = testing::run_in_child([&] {
    // Four cores, so four walkers, whatever the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 4) {
      ::_exit(testing::child_cannot_run);
    }
    cpu_set_t four;
    CPU_ZERO(&four);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&four) < 4; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &four);
    }
    // Room for the records and the write, with some to spare; not for them beside four
    // threads with the stacks a thread gets by default (8 MiB each on Linux).
    if (::sched_setaffinity(0, sizeof four, &four) != 0 ||
        !testing::limit_address_space_to_room(rlim_t{44} << 20)) {
      ::_exit(testing::child_cannot_run);
    }
    // Every path is in the index in full.
    return program1(scene.state, scene.ui) == Outcome::completed &&
           fs::file_size(index_path) > std::uintmax_t{125} * levels * levels;
  });
  if (status == testing::child_cannot_run)
    GTEST_SKIP() << "cannot run on four cores with limited memory here";
  EXPECT_EQ(status, 0);
}

#endif

}  // namespace
}  // namespace chazhao
