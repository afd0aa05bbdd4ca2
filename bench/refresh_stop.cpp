// How long a refresh takes to stop once the window is closed during the walk:
//   bench_refresh_stop MILLISECONDS DRIVE...   (drives as C:/)
// The walk runs for MILLISECONDS, then the "window" reports itself closed at the refresh's
// event point; printed is the time from there until the refresh has returned, every walker
// thread joined.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "index/refresh.h"
#include "ui/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ClosingUi : chazhao::Ui {
  std::vector<std::string> drives;
  std::chrono::milliseconds walk_time{0};
  Clock::time_point closed_at;
  bool closed = false;

  void show_dialog(std::string_view, int, int) override {}
  void clear_results() override {}
  void append_text(std::string_view) override {}
  void append_link_lines(std::string_view) override {}
  void append_path_link(std::string_view) override {}
  std::string results_text() override { return {}; }
  std::string query_text() override { return {}; }
  std::string format_text() override { return {}; }
  std::string chosen_category() override { return {}; }
  std::vector<std::string> selected_drives() override { return drives; }
  void set_progress_maximum(double) override {}
  void set_progress_value(double) override {}
  void stop_progress() override {}
  bool process_events() override {
    std::this_thread::sleep_for(walk_time);
    closed_at = Clock::now();
    closed = true;
    return false;
  }
  bool window_lost() const override { return closed; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return std::fprintf(stderr, "usage: %s MILLISECONDS DRIVE...\n", argv[0]), 2;
  ClosingUi ui;
  ui.walk_time = std::chrono::milliseconds(std::atol(argv[1]));
  for (int i = 2; i < argc; ++i) ui.drives.emplace_back(argv[i]);
  chazhao::AppState state;
  state.drives = ui.drives;
  if (chazhao::program1(state, ui) != chazhao::Outcome::window_lost) {
    return std::fprintf(stderr, "the refresh ended before the window closed\n"), 1;
  }
  const auto stopped = std::chrono::duration<double, std::milli>(Clock::now() - ui.closed_at);
  std::printf("%.2f\n", stopped.count());
  return 0;
}
