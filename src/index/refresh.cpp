#include "index/refresh.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>

#include "index/companion_requests.h"
#include "index/drive_walk.h"
#include "index/index_file.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "platform/thread_start.h"

namespace chazhao {

namespace {

// The walks of the ticked drives, one worker thread each, each sharing its drive with helpers
// of its own. A drive whose thread cannot be started is walked on the calling thread when its
// turn to be waited for comes. A worker that runs out of memory stops every walk.
struct DriveWorkers {
  const std::vector<std::string>& drives;
  std::vector<PackedRecords> found;
  std::vector<JoinedThread> threads;
  std::atomic<bool> stop{false};
  std::atomic<bool> out_of_memory{false};
  WalkPlan plan;
  std::mutex finished_guard;
  std::condition_variable one_finished;
  std::vector<char> finished;

  explicit DriveWorkers(const std::vector<std::string>& drives)
      : drives(drives),
        found(drives.size()),
        plan(walk_plan(drives.size())),
        finished(drives.size(), 0) {
    threads.reserve(drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
      threads.push_back(start_thread(
          [this, i] {
            walk(i);
            const std::lock_guard<std::mutex> guard(finished_guard);
            finished[i] = 1;
            one_finished.notify_all();
          },
          walk_stack_bytes));
    }
  }
  DriveWorkers(const DriveWorkers&) = delete;
  DriveWorkers& operator=(const DriveWorkers&) = delete;
  ~DriveWorkers() {
    stop = true;
    threads.clear();  // joins
  }

  void walk(std::size_t i) {
    if (!findall(drives[i], found[i], stop, plan)) {
      out_of_memory = true;
      stop = true;
    }
  }

  // False when memory ran out in this walk or another. Meanwhile the window may be closed:
  // the wait then ends at once (window_lost), and the walks stop as the workers go.
  bool wait_for(std::size_t i, Ui& ui) {
    if (!threads[i].started()) {
      walk(i);
      return !out_of_memory;
    }
    // A close is taken in within this long, and the walk's end as it comes.
    constexpr auto look_for_close_every = std::chrono::milliseconds(20);
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(finished_guard);
        if (one_finished.wait_for(guard, look_for_close_every, [&] { return finished[i] != 0; }))
          break;
      }
      if (!ui.notice_close()) return !out_of_memory;
    }
    threads[i].join();
    return !out_of_memory;
  }

  PackedRecords take_all() {
    PackedRecords all;
    for (auto& records : found) merge_into(all, std::move(records));
    return all;
  }
};

}  // namespace

Outcome program1(AppState& state, Ui& ui) {
  const std::vector<std::string> drives = ui.selected_drives();
  if (ui.window_lost()) return Outcome::window_lost;
  if (drives.empty()) {
    tanchaung(ui, 1);
    return Outcome::failed;
  }
  const auto refresh_started = std::filesystem::file_time_type::clock::now();
  const std::filesystem::path index_path = path_from_text(index_file_name);
  ui.clear_results();
  ui.append_text(list_text(drives) + "目录建立中请等待......" + "\n");
  ui.set_progress_maximum(static_cast<double>(drives.size()));
  if (ui.window_lost()) return Outcome::window_lost;

  // What a refresh that was killed while writing left behind.
  remove_stale_temporary_files(index_path.parent_path(), refresh_started);

  PackedRecords directories;
  bool fitted = true;
  {
    DriveWorkers workers(drives);
    for (std::size_t i = 0; i < drives.size() && fitted; ++i) {
      ui.set_progress_value(static_cast<double>(i + 1));
      // The window was closed: the workers stop early and the former index stays.
      if (!ui.process_events()) return Outcome::window_lost;
      // Out of memory: the other workers stop and let go of what they found.
      fitted = workers.wait_for(i, ui);
      if (ui.window_lost()) return Outcome::window_lost;
    }
    if (fitted) directories = workers.take_all();
  }
  if (!fitted) {
    // Each walker holds memory of its own before it finds anything (its thread's stack and
    // heap, a block for its records), and walkers start for as long as the system lets them:
    // memory that fewer of them would have left to the records. So the drives are walked again
    // on this thread alone, one after the other; when even that runs out, so does the refresh,
    // and the former index stays.
    for (std::size_t i = 0; i < drives.size(); ++i) {
      ui.set_progress_value(static_cast<double>(i + 1));
      if (!ui.process_events()) return Outcome::window_lost;
      PackedRecords found;
      const std::atomic<bool> never{false};
      if (!findall(drives[i], found, never, WalkPlan{})) throw std::bad_alloc();
      merge_into(directories, std::move(found));
    }
  }
  sort_records(directories);
  // Closed as the walks ended or while the records were sorted: the former index stays.
  if (!ui.notice_close()) return Outcome::window_lost;
  if (state.companion != nullptr)
    state.companion->unlisted_folders = std::move(directories.unlisted);
  if (!write_index(directories, index_path)) {
    return Outcome::failed;
  }
  ui.stop_progress();
  if (ui.window_lost()) return Outcome::window_lost;
  state.panll = drives;
  tanchaung(ui, 2);
  return Outcome::completed;
}

}  // namespace chazhao
