// The new file of a replace, and the removal of what writers left: a file is removed only
// once its writer is gone, however long ago it last wrote.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Goes by the start of the name alone. u8string gives char8_t, so the bytes are copied into a
// std::string that can be compared with the prefix.
std::vector<fs::path> temporary_files_in(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    if (std::string(name.begin(), name.end()).starts_with(temporary_file_prefix))
      found.push_back(entry.path());
  }
  return found;
}

// As a write that began long before the refresh that looks at it, or one flushing to disk.
void written_an_hour_ago(const fs::path& file) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// The removal runs inside the write callback, between two pieces of content, so the writer is this
// very process. The file's hour-old date lies before the cutoff, so age cannot be what keeps it.
TEST(TemporaryFiles, AFileStillBeingWrittenStaysAndTakesItsPlace) {
  const ScratchFolder folder;
  const fs::path target = folder.path / "target";
  testing::write_file(target, "former");
  std::size_t seen_while_writing = 0;
  bool stayed = false;
  const bool replaced = replace_file_atomically(target, [&](const ContentSink& sink) {
    if (!sink("first half, ")) return false;
    const auto temporary = temporary_files_in(folder.path);
    seen_while_writing = temporary.size();
    // A fatal assertion returns void and cannot stand in a callback that returns bool, so findings
    // go to outer variables and are checked after the replace. Leaving here also keeps
    // temporary[0] from being read in an empty list.
    if (temporary.size() != 1) return false;
    written_an_hour_ago(temporary[0]);
    remove_stale_temporary_files(folder.path, fs::file_time_type::clock::now());
    stayed = fs::exists(temporary[0]);
    return sink("second half");
  });
  EXPECT_EQ(seen_while_writing, 1u);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(testing::read_file(target), "first half, second half");
  EXPECT_TRUE(temporary_files_in(folder.path).empty());
}

TEST(TemporaryFiles, WhatNoWriterHoldsIsRemovedOnlyWhenWrittenBeforeTheStart) {
  const ScratchFolder folder;
  const std::string prefix(temporary_file_prefix);
  const fs::path left = folder.file(prefix + "4242-0-17-0", "half an index");
  written_an_hour_ago(left);
  const fs::path later = folder.file(prefix + "4343-0-18-0", "written after the start");
  const fs::path other = folder.file("chazhao-new-notes.txt", "the user's");
  written_an_hour_ago(other);
  // With the cutoff a minute ago, left (an hour old) falls before it and later (just written)
  // after it. The date of other would let it go too, so its name has to keep it.
  remove_stale_temporary_files(folder.path,
                               fs::file_time_type::clock::now() - std::chrono::minutes(1));
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(later));
  EXPECT_TRUE(fs::exists(other));
}

#ifndef _WIN32

// A writer in another process: one that is still writing keeps its file and puts it in
// place; one that was killed while writing left a file that is removed.
TEST(TemporaryFiles, AWriterInAnotherProcessKeepsItsFileUntilItIsKilled) {
  const ScratchFolder folder;
  const fs::path target = folder.path / "target";
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  // The parent gets the child's id back at once. The child ends in _exit, which skips destructors,
  // so it does not remove the scratch folder it shares with the parent.
  const auto write_in_child = [&](bool killed) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    const bool replaced = replace_file_atomically(target, [&](const ContentSink& sink) {
      char c = 0;
      // The byte on ready says the first half was handed over; the read on go then holds the child
      // in mid-write while the parent looks at the folder.
      const bool waited =
          sink("first half, ") && ::write(ready[1], "r", 1) == 1 && ::read(go[0], &c, 1) == 1;
      if (killed) ::kill(::getpid(), SIGKILL);
      return waited && sink("second half");
    });
    ::_exit(replaced ? 0 : 1);
  };
  // Waits for the child to end and folds both outcomes into one number: an exit code as it is, a
  // signal negated, so SIGKILL (9) gives -9.
  const auto exit_status = [](pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  };
  char c = 0;
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "still writing");
    const pid_t child = write_in_child(killed);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto temporary = temporary_files_in(folder.path);
    ASSERT_EQ(temporary.size(), 1u);
    // The writer's process id is in the name.
    const std::u8string name = temporary[0].filename().u8string();
    EXPECT_TRUE(std::string(name.begin(), name.end())
                    .starts_with(std::string(temporary_file_prefix) + std::to_string(child) + "-"));
    written_an_hour_ago(temporary[0]);
    if (killed) {
      ASSERT_EQ(::write(go[1], "g", 1), 1);
      // Waiting comes before the removal: until the child has ended and been reaped, its process
      // id still exists.
      EXPECT_EQ(exit_status(child), -SIGKILL);
      ASSERT_TRUE(fs::exists(temporary[0]));
      remove_stale_temporary_files(folder.path, fs::file_time_type::clock::now());
      EXPECT_FALSE(fs::exists(temporary[0]));
    } else {
      // The child is still blocked on go, so the removal meets a live writer; sending the byte
      // first would let it finish and move the file away.
      remove_stale_temporary_files(folder.path, fs::file_time_type::clock::now());
      EXPECT_TRUE(fs::exists(temporary[0]));
      ASSERT_EQ(::write(go[1], "g", 1), 1);
      EXPECT_EQ(exit_status(child), 0);
      EXPECT_EQ(testing::read_file(target), "first half, second half");
    }
  }
  EXPECT_TRUE(temporary_files_in(folder.path).empty());
  for (const int end : {ready[0], ready[1], go[0], go[1]}) ::close(end);
}

#endif

}  // namespace
}  // namespace chazhao
