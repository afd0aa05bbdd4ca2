// Index files that another program changes, cuts short or fills with lies while the companion
// reads them. Whatever the file does, a run ends with status 0 or 1 (never by a signal of the
// reader's making) and prints only whole result lines with their right count; a small file that
// says it holds far more than it does is answered at once all the same.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "index/index_file.h"
#include "support/drive_map.h"
#include "support/records/directory_records.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::DriveMap;
using testing::ScratchFolder;

// The program run: the one this tree builds, or another build named by the environment.
const std::string& program() {
  static const std::string chosen = [] {
    const char* named = std::getenv("CHAZHAO_CLI_UNDER_TEST");
    return std::string(
        named != nullptr && *named != '\0' ? named : CHAZHAO_BINARY_DIR "/src/cli/chazhao-cli");
  }();
  return chosen;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string little_endian(std::uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Finished {
  int wait_status = 0;
  bool overran = false;  // killed at the time limit
  double seconds = 0;
  std::string out;
  std::string err;

  bool exited() const { return !overran && WIFEXITED(wait_status); }
  int exit_status() const { return exited() ? WEXITSTATUS(wait_status) : -1; }
  std::string how() const {
    if (overran) return "still running after " + std::to_string(seconds) + " s";
    if (WIFSIGNALED(wait_status)) {
      const int number = WTERMSIG(wait_status);
      return "ended by signal " + std::to_string(number) + " (" + ::strsignal(number) + ")";
    }
    return "exit " + std::to_string(WEXITSTATUS(wait_status)) + " after " +
           std::to_string(seconds) + " s";
  }
};

// The lines of the results area.
std::vector<std::string_view> lines_of(std::string_view out) {
  std::vector<std::string_view> lines;
  while (!out.empty()) {
    const std::size_t end = out.find('\n');
    lines.push_back(out.substr(0, end));
    if (end == std::string_view::npos) break;
    out.remove_prefix(end + 1);
  }
  return lines;
}

// N of the completion dialog "完成搜索,已找到N个内容。".
std::optional<std::size_t> found_count(const std::string& err) {
  const std::string before = "完成搜索,已找到";
  const std::size_t at = err.find(before);
  if (at == std::string::npos) return std::nullopt;
  std::size_t end = at + before.size();
  std::size_t count = 0;
  bool any = false;
  while (end < err.size() && err[end] >= '0' && err[end] <= '9') {
    count = count * 10 + static_cast<std::size_t>(err[end++] - '0');
    any = true;
  }
  if (!any || err.compare(end, std::string_view("个内容。").size(), "个内容。") != 0)
    return std::nullopt;
  return count;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int more = 0;
    std::uint32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      point = lead & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i <= static_cast<std::size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (next & 0x3Fu);
    }
    if ((more == 2 && point < 0x800) || (more == 3 && point < 0x10000) || point > 0x10FFFF ||
        (point >= 0xD800 && point <= 0xDFFF))
      return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// What is wrong with a search's output that ended with status 0, or "" when nothing is: every
// line a path on C:, in UTF-8, and as many of them as the completion dialog says.
std::string torn_output(const Finished& run) {
  const std::optional<std::size_t> count = found_count(run.err);
  if (!count) return "no completion dialog: " + run.err.substr(0, 200);
  if (!run.out.empty() && run.out.back() != '\n') return "the last line is cut off";
  const auto lines = lines_of(run.out);
  if (lines.size() != *count) {
    return std::to_string(lines.size()) + " lines for " + std::to_string(*count) + " found";
  }
  for (const std::string_view line : lines) {
    if (line.substr(0, 3) != "C:/") return "a line not on C:: " + std::string(line.substr(0, 80));
    if (!is_utf8(line)) return "a line that is not UTF-8: " + std::string(line.substr(0, 80));
  }
  return "";
}

// A drive C: that is an empty folder, and a working directory whose index the tests write
// themselves; the companion runs inside them one run at a time.
struct Scene {
  DriveMap map;
  ScratchFolder drive;
  ScratchFolder work;
  ScratchFolder streams;

  Scene() { map.add('c', drive.path); }

  fs::path index() const { return work.path / testing::native_path(index_file_name); }

  pid_t start(const std::vector<std::string>& args) const {
    const fs::path out = streams.path / "out";
    const fs::path err = streams.path / "err";
    std::vector<char*> argv{const_cast<char*>(program().c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Nothing of an earlier run may pass for this one's output.
    fs::remove(out);
    fs::remove(err);
    const pid_t child = ::fork();
    if (child == 0) {
      // The child inherits XDG_CONFIG_HOME from the drive map.
      if (::chdir(work.path.c_str()) != 0) ::_exit(127);
      ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return child;
  }

  // Whether the child has ended; reaps it into `status` when it has.
  static bool ended(pid_t child, int& status) {
    return ::waitpid(child, &status, WNOHANG) == child;
  }

  // Waits for the child, killing it once `limit` has passed since `started`; runs `meanwhile`
  // over and over while it waits, when given.
  Finished finish(pid_t child, Clock::time_point started, double limit,
                  const std::function<void()>& meanwhile = {}) const {
    Finished run;
    while (!ended(child, run.wait_status)) {
      if (seconds_since(started) > limit) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.wait_status, 0);
        run.overran = true;
        break;
      }
      if (meanwhile) {
        meanwhile();
      } else {
        std::this_thread::sleep_for(milliseconds(1));
      }
    }
    run.seconds = seconds_since(started);
    run.out = file_text(streams.path / "out");
    run.err = file_text(streams.path / "err");
    return run;
  }

  Finished run(const std::vector<std::string>& args, double limit = 20) const {
    const Clock::time_point started = Clock::now();
    return finish(start(args), started, limit);
  }
};

const std::vector<std::string> search = {"--drive", "C:", "--query", "f", "find", "2"};

// The last dialog of a search that found no index to read.
const std::string no_index = "[870,500] 还未建立目录!\n";

// An index of about `folders` x `files` names: the root, holding the folders and a few files,
// then each folder with its files. The names hold none of the characters that are codes of
// the format ('.', 'X', '(', 'a', ...), so that a file torn between two such indexes is
// almost never a valid index of other names; one in seven is not ASCII.
std::string index_of_many_names(int folders, int files, std::string_view stem) {
  std::vector<DirectoryRecord> records(1);
  records[0].dirpath = "C:/";
  for (int f = 0; f < folders; ++f) records[0].dirnames.push_back("d" + std::to_string(f));
  records[0].filenames = {std::string(stem) + "-top", "文件" + std::string(stem)};
  for (int f = 0; f < folders; ++f) {
    DirectoryRecord folder{"C:/d" + std::to_string(f), {}, {}};
    for (int i = 0; i < files; ++i) {
      folder.filenames.push_back((i % 7 == 3 ? "文件" : "") + std::string(stem) +
                                 std::to_string(f) + "-" + std::to_string(i));
    }
    records.push_back(std::move(folder));
  }
  return encode_index(records);
}

// The index file opened for writing in place: the same file, never truncated by the opening.
struct InPlace {
  int fd;
  explicit InPlace(const fs::path& file) : fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC)) {}
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;
  ~InPlace() {
    if (fd >= 0) ::close(fd);
  }
  void write_at(std::string_view piece, std::size_t at) const {
    std::size_t done = 0;
    while (done < piece.size()) {
      const ssize_t wrote =
          ::pwrite(fd, piece.data() + done, piece.size() - done, static_cast<off_t>(at + done));
      if (wrote <= 0) return;
      done += static_cast<std::size_t>(wrote);
    }
  }
  // Puts `content` back whole, at the length it has.
  void restore(std::string_view content) const {
    write_at(content, 0);
    (void)::ftruncate(fd, static_cast<off_t>(content.size()));
  }
};

// One overwrite of a few bytes of `intact`, written in place: either the bytes another valid
// index has there, or bytes that make a text code or a length say far more than is there.
void damage_once(const InPlace& file, std::string_view intact, std::string_view other,
                 std::mt19937& random) {
  const std::size_t at = 2 + random() % (intact.size() - 2);
  const std::size_t length = std::min<std::size_t>(1 + random() % 24, intact.size() - at);
  std::string piece;
  if (random() % 2 == 0 && at + length <= other.size()) {
    piece = other.substr(at, length);
  } else {
    static constexpr unsigned char lying[] = {0xFF, 0x58, 0x8D};
    for (std::size_t i = 0; i < length; ++i)
      piece.push_back(static_cast<char>(lying[random() % 3]));
  }
  file.write_at(piece, at);
}

TEST(HostileIndexFile, RewrittenInPlaceWhileSearchedNeitherCrashesNorPrintsTornLines) {
  const Scene scene;
  const std::string intact = index_of_many_names(400, 500, "f");
  // The same shape with longer names: its bytes stand elsewhere than the index's.
  const std::string other = index_of_many_names(400, 500, "fgg");
  testing::write_file(scene.index(), intact);
  const InPlace file(scene.index());
  ASSERT_GE(file.fd, 0);

  const Finished calm = scene.run(search);
  ASSERT_EQ(calm.exit_status(), 0) << calm.how() << calm.err;
  ASSERT_EQ(torn_output(calm), "");
  ASSERT_EQ(found_count(calm.err), std::size_t{200002});

  std::mt19937 random(20240517);
  constexpr int runs = 40;
  for (int r = 0; r < runs; ++r) {
    file.restore(intact);
    const Clock::time_point started = Clock::now();
    const pid_t child = scene.start(search);
    // The writing starts at a different moment of each run: during the read, the scan and
    // the printing of the results.
    std::this_thread::sleep_for(std::chrono::duration<double>(calm.seconds * r / runs));
    const Finished run = scene.finish(child, started, 10, [&] {
      for (int k = 0; k < 4; ++k) damage_once(file, intact, other, random);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    const int exit = run.exit_status();
    ASSERT_TRUE(exit == 0 || exit == 1) << "run " << r << ": " << run.how();
    if (exit == 0) {
      ASSERT_EQ(torn_output(run), "") << "run " << r;
    }
  }
}

// Cut short while searched, the file is either read whole (the full list and its count) or
// not at all ("no index"): never a part of the list given as all of it.
TEST(HostileIndexFile, CutShortWhileSearchedGivesTheWholeListOrNoIndex) {
  const Scene scene;
  const std::string intact = index_of_many_names(400, 500, "f");
  testing::write_file(scene.index(), intact);
  const InPlace file(scene.index());
  ASSERT_GE(file.fd, 0);

  const Finished calm = scene.run(search);
  ASSERT_EQ(calm.exit_status(), 0) << calm.how() << calm.err;
  ASSERT_EQ(found_count(calm.err), std::size_t{200002});

  std::mt19937 random(7);
  constexpr int runs = 24;
  for (int r = 0; r < runs; ++r) {
    file.restore(intact);
    const Clock::time_point started = Clock::now();
    const pid_t child = scene.start(search);
    std::this_thread::sleep_for(std::chrono::duration<double>(calm.seconds * (r + 1) / runs));
    const std::size_t cut = 2 + random() % (intact.size() - 2);
    ASSERT_EQ(::ftruncate(file.fd, static_cast<off_t>(cut)), 0);
    const Finished run = scene.finish(child, started, 10);
    SCOPED_TRACE("run " + std::to_string(r) + ", cut to " + std::to_string(cut) + " of " +
                 std::to_string(intact.size()) + " bytes");
    if (run.exit_status() == 1) {
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(run.err.ends_with(no_index)) << run.err;
    } else {
      ASSERT_EQ(run.exit_status(), 0) << run.how();
      EXPECT_EQ(run.err, calm.err);
      // Compared whole, without printing 3 MB of lines when they differ.
      ASSERT_EQ(run.out.size(), calm.out.size());
      EXPECT_TRUE(run.out == calm.out);
    }
  }
}

// Any file whose name holds 盘目录.pkl is reported at start-up. One that breaks the format at
// its fifth byte is no index whatever follows, and its size costs nothing.
TEST(HostileIndexFile, AHugeFileBrokenAtItsStartIsReportedAtOnce) {
  const Scene scene;
  const fs::path huge = scene.work.path / testing::native_path("x盘目录.pkl");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string start = bytes({0x80, 0x04, 0x5D, 0x94, 0x00});
    ASSERT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
    const bool grown = ::ftruncate(fd, off_t{8} << 30) == 0;
    struct stat status {};
    const bool sparse = ::fstat(fd, &status) == 0 && status.st_blocks * 512 < (off_t{1} << 24);
    ::close(fd);
    if (!grown || !sparse) {
      fs::remove(huge);
      GTEST_SKIP() << "no sparse file of 8 GiB here";
    }
  }
  const Finished report = scene.run({"--drive", "C:", "report"}, 4);
  ASSERT_TRUE(report.exited() && report.seconds < 2.0) << report.how();
  EXPECT_EQ(report.exit_status(), 0);
  EXPECT_NE(report.err.find("目录创建日期"), std::string::npos) << report.err;
}

// Whether /proc shows the child holding the index: open, or mapped.
bool holds_index(pid_t child) {
  const std::string proc = "/proc/" + std::to_string(child);
  if (file_text(proc + "/maps").find(index_file_name) != std::string::npos) return true;
  DIR* folder = ::opendir((proc + "/fd").c_str());
  if (folder == nullptr) return false;
  bool open = false;
  while (const dirent* entry = ::readdir(folder)) {
    char target[4096];
    const std::string link = proc + "/fd/" + entry->d_name;
    const ssize_t got = ::readlink(link.c_str(), target, sizeof target);
    if (got > 0 && std::string_view(target, static_cast<std::size_t>(got)).find(index_file_name) !=
                       std::string_view::npos)
      open = true;
  }
  ::closedir(folder);
  return open;
}

// A bus error the reader did not cause (here one sent by another program) is not the reader's
// to mend: it ends the program as it would any other.
TEST(HostileIndexFile, ABusErrorFromElsewhereEndsTheProgram) {
  const Scene scene;
  // Under the address sanitizer its own handler would take the signal first.
  const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
  const std::string former = sanitizer_options != nullptr ? sanitizer_options : "";
  ::setenv("ASAN_OPTIONS", (former + (former.empty() ? "" : ":") + "handle_sigbus=0").c_str(), 1);
  struct Restore {
    const std::string& former;
    bool was_set;
    ~Restore() {
      if (was_set) {
        ::setenv("ASAN_OPTIONS", former.c_str(), 1);
      } else {
        ::unsetenv("ASAN_OPTIONS");
      }
    }
  } restore{former, sanitizer_options != nullptr};
  for (int folders = 2000; folders <= 8000; folders *= 2) {
    testing::write_file(scene.index(), index_of_many_names(folders, 500, "f"));
    const Clock::time_point started = Clock::now();
    const pid_t child = scene.start(search);
    // Until the reader holds the file or has begun to print (it has read it then).
    int status = 0;
    bool gone = false;
    bool seen = false;
    while (!(gone = Scene::ended(child, status)) && !seen && seconds_since(started) < 10) {
      std::error_code no_output_yet;
      seen = holds_index(child) || fs::file_size(scene.streams.path / "out", no_output_yet) > 0;
    }
    if (gone) continue;  // ended before it could be sent: again with a larger index
    std::this_thread::sleep_for(milliseconds(20));
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child) {
      ::waitpid(child, &status, 0);
      continue;
    }
    ASSERT_EQ(::kill(child, SIGBUS), 0);
    const Finished run = scene.finish(child, started, 20);
    ASSERT_FALSE(run.overran) << run.how();
    EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGBUS)
        << run.how() << " with " << folders * 500 << " names";
    return;
  }
  GTEST_SKIP() << "every search ended before the signal could be sent";
}

// One record C:/ whose one 4 MB file name is stored once and then fetched from the memo
// 200,000 times, in runs of 1000 appended at once: a valid stream of 5 MB whose names would
// be 800 GB if every fetch were read as a name of its own.
std::string memo_amplified_index() {
  constexpr std::size_t name_bytes = std::size_t{4} << 20;
  const std::string stored_empty_list = bytes({0x5D, 0x94});
  std::string stream = bytes({0x80, 0x04}) + stored_empty_list +         // memo 0: the index list
                       bytes({0x28, 0x8C, 3}) + "C:/" + bytes({0x94}) +  // 1: the path
                       stored_empty_list + stored_empty_list +           // 2, 3: its two lists
                       bytes({0x58}) + little_endian(name_bytes, 4) + std::string(name_bytes, 'y') +
                       bytes({0x94, 0x61});  // 4: the name, appended to the filenames
  const std::string fetch = bytes({0x6A}) + little_endian(4, 4);
  for (int run = 0; run < 200; ++run) {
    stream += bytes({0x28});
    for (int i = 0; i < 1000; ++i) stream += fetch;
    stream += bytes({0x65});
  }
  // The record, stored, appended to the index list; the stop code.
  return stream + bytes({0x87, 0x94, 0x65, 0x2E});
}

TEST(HostileIndexFile, ANameFetchedFromTheMemoOverAndOverIsAnsweredAtOnce) {
  const Scene scene;
  testing::write_file(scene.index(), memo_amplified_index());

  const Finished find = scene.run({"--drive", "C:", "--query", "zzz", "find", "2"}, 6);
  EXPECT_TRUE(find.exited() && find.seconds < 5.0) << "find: " << find.how();
  if (find.exited()) {
    // Refused as no index, or searched: no name holds zzz.
    EXPECT_EQ(find.out, "");
    if (find.exit_status() == 1) {
      EXPECT_TRUE(find.err.ends_with(no_index)) << find.err;
    } else {
      EXPECT_EQ(find.exit_status(), 0);
      EXPECT_EQ(find.err, "[870,500] 完成搜索,已找到0个内容。\n");
    }
  }

  const Finished report = scene.run({"--drive", "C:", "report"}, 6);
  EXPECT_TRUE(report.exited() && report.seconds < 5.0) << "report: " << report.how();
  if (report.exited()) {
    EXPECT_EQ(report.exit_status(), 0);
    EXPECT_NE(report.err.find("目录创建日期"), std::string::npos) << report.err;
  }
}

}  // namespace
}  // namespace chazhao
