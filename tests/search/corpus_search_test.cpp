// The content searches over the corpus of office files that other programs wrote (see
// support/office_corpus.h): every file is read, or refused where the lists say it must be.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "index/refresh.h"
#include "platform/allocator.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_reader.h"
#include "search/search_commands.h"
#include "support/drive_map.h"
#include "support/office_corpus.h"
#include "support/process_usage.h"
#include "support/recording_ui.h"
#include "support/working_directory.h"
#include "ui/app_state.h"

namespace chazhao::testing {
namespace {

// Each file read alone stays within these: its reader's thread's processor time (the machine's
// other load does not count), and the resident memory it adds at its peak.
constexpr double file_seconds_cap = 2.0;
constexpr std::size_t file_memory_cap_bytes = 64u << 20;

// Under the address sanitizer memory is the sanitizer's: freed blocks wait in its quarantine
// and every block has its shadow, so resident memory tells nothing of the reader's.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_tells = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool memory_tells = false;
#else
constexpr bool memory_tells = true;
#endif
#else
constexpr bool memory_tells = true;
#endif

constexpr std::string_view refused_mark = "无法打开文件\n";

// A recorder that keeps the failure lines, which the scan writes before any result, and only
// counts the results: the corpus's text is tens of megabytes.
class CorpusUi : public RecordingUi {
 public:
  void append_text(std::string_view text) override {
    if (!results_begun_) {
      RecordingUi::append_text(text);
    } else {
      result_bytes += text.size();
    }
  }
  void append_path_link(std::string_view) override {
    results_begun_ = true;
    ++found;
  }

  std::size_t found = 0;
  std::size_t result_bytes = 0;

 private:
  bool results_begun_ = false;
};

// The corpus path of a candidate as the search shows it: C:/docx\owner+repository\...\name.
std::string corpus_path_of(std::string_view shown) {
  std::string path(shown.substr(3));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::set<std::string> refused_in(const std::string& results) {
  std::set<std::string> refused;
  std::size_t at = 0;
  while (at < results.size()) {
    const auto end = results.find('\n', at);
    const std::string_view line = std::string_view(results).substr(at, end - at + 1);
    EXPECT_TRUE(line.ends_with(refused_mark)) << "a line before the results: " << line;
    refused.insert(corpus_path_of(line.substr(0, line.size() - refused_mark.size())));
    at = end + 1;
  }
  return refused;
}

// What a run found against the lists, as the lines to change in them.
void expect_refusals_as_listed(const std::string& kind, const std::set<std::string>& refused,
                               const std::vector<CorpusFile>& files, const CorpusRefusals& lists) {
  std::string read_but_listed;
  std::string refused_unlisted;
  for (const CorpusFile& file : files) {
    if (file.kind != kind) continue;
    const bool was_refused = refused.contains(file.path);
    if (was_refused && !lists.listed(file.path)) refused_unlisted += file.path + "\t?\n";
    if (!was_refused && lists.listed(file.path)) read_but_listed += file.path + "\n";
  }
  EXPECT_TRUE(refused_unlisted.empty())
      << "refused, but listed in neither tests/search/corpus_refused*.tsv (find why, and add "
         "them there or mend the reader):\n"
      << refused_unlisted;
  EXPECT_TRUE(read_but_listed.empty())
      << "read, but listed as refused: take these lines out of tests/search/corpus_refused*.tsv:\n"
      << read_but_listed;
}

std::string megabytes(std::optional<std::size_t> bytes) {
  if (!bytes) return "unknown";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(*bytes) / 1e6);
  return text;
}

// The corpus as drive C:, refreshed, then searched for documents and for spreadsheets with the
// empty query: every paragraph and every cell is a result, and the files that cannot be read
// are exactly those the lists name.
TEST(OfficeCorpus, BothContentSearchesReadEveryFileButTheListedOnes) {
  const auto folder = office_corpus_folder();
  if (!folder) GTEST_SKIP() << office_corpus_absent();
  if (!drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
  const std::vector<CorpusFile> files = office_corpus_files(*folder);
  const CorpusRefusals lists;
  DriveMap map;
  map.add('c', *folder);
  WorkingDirectory working_directory;
  AppState state;
  RecordingUi refresh;
  refresh.ticked = {"C:/"};
  ASSERT_EQ(program1(state, refresh), Outcome::completed);

  struct Search {
    std::string kind;
    Outcome (*run)(AppState&, Ui&);
    const char* name;
  };
  const std::vector<Search> searches = {{"docx", program6, "documents (find 5)"},
                                        {"xlsx", program7, "spreadsheets (find 6)"}};
  double total_seconds = 0;
  for (const Search& search : searches) {
    const std::size_t candidates = static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(),
                      [&](const CorpusFile& file) { return file.kind == search.kind; }));
    CorpusUi ui;
    ui.ticked = {"C:/"};
    ui.query = "";
    const bool peak_restarted = restart_peak_resident();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(search.run(state, ui), Outcome::completed) << search.name;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total_seconds += seconds;
    const std::set<std::string> refused = refused_in(ui.results);
    EXPECT_EQ(ui.progress_maximum, static_cast<double>(candidates)) << search.name;
    expect_refusals_as_listed(search.kind, refused, files, lists);
    std::printf("%s: %zu files, %zu refused, %zu results (%.1f MB of text) in %.2f s, peak %s %s\n",
                search.name, candidates, refused.size(), ui.found,
                static_cast<double>(ui.result_bytes) / 1e6, seconds,
                megabytes(peak_resident_bytes()).c_str(),
                peak_restarted ? "resident" : "resident over the process's life");
  }
  std::printf("both searches: %.2f s on %u cores\n", total_seconds,
              std::thread::hardware_concurrency());
}

struct FileRead {
  bool ok = false;
  std::size_t texts = 0;
  double seconds = 0;
  std::optional<std::size_t> peak_bytes;  // the resident memory the read added at its peak
};

FileRead read_alone(const CorpusFile& file, const std::filesystem::path& path) {
  FileRead read;
  give_back_freed_memory();
  const bool peak_restarted = memory_tells && restart_peak_resident();
  const std::optional<std::size_t> before = resident_bytes();
  const double start = thread_processor_seconds();
  {
    OfficeScratch scratch;
    if (file.kind == "docx") {
      read.ok = read_docx_file(
          path, [&](std::string_view) { ++read.texts; }, scratch);
    } else {
      read.ok = read_xlsx_file(
          path, [&](const XlsxCell&) { ++read.texts; }, scratch);
    }
  }
  read.seconds = thread_processor_seconds() - start;
  const std::optional<std::size_t> peak = peak_resident_bytes();
  if (peak_restarted && before && peak) read.peak_bytes = *peak > *before ? *peak - *before : 0;
  return read;
}

// Each file read alone, one after the other on one thread, by the reader its search uses: read
// or refused as the lists say, and within its time and memory either way.
TEST(OfficeCorpus, EachFileIsReadAloneWithinTwoSecondsAnd64MB) {
  const auto folder = office_corpus_folder();
  if (!folder) GTEST_SKIP() << office_corpus_absent();
  const std::vector<CorpusFile> files = office_corpus_files(*folder);
  const CorpusRefusals lists;
  ASSERT_GT(files.size(), 0u);
  const FileRead* slowest = nullptr;
  const FileRead* largest = nullptr;
  std::string slowest_path, largest_path;
  std::vector<FileRead> reads;
  reads.reserve(files.size());
  for (const CorpusFile& file : files) {
    const FileRead& read =
        reads.emplace_back(read_alone(file, corpus_file_path(*folder, file.path)));
    EXPECT_EQ(read.ok, !lists.listed(file.path))
        << file.path << (read.ok ? ": read, but listed as refused" : ": refused, unlisted");
    const bool within = read.seconds <= file_seconds_cap &&
                        (!read.peak_bytes || *read.peak_bytes <= file_memory_cap_bytes);
    if (lists.over_bounds.contains(file.path)) {
      // Held to the measure only while it still passes it, where memory is measured.
      if (read.peak_bytes) {
        EXPECT_FALSE(within) << file.path
                             << ": now within its bounds; take it out of "
                                "tests/search/corpus_over_bounds.tsv";
      }
      std::printf("over its bounds, as listed: %s, %.3f s, %s added\n", file.path.c_str(),
                  read.seconds, megabytes(read.peak_bytes).c_str());
    } else {
      EXPECT_LE(read.seconds, file_seconds_cap) << file.path;
      if (read.peak_bytes) {
        EXPECT_LE(*read.peak_bytes, file_memory_cap_bytes) << file.path;
      }
    }
    if (slowest == nullptr || read.seconds > slowest->seconds) {
      slowest = &read;
      slowest_path = file.path;
    }
    if (read.peak_bytes && (largest == nullptr || *read.peak_bytes > *largest->peak_bytes)) {
      largest = &read;
      largest_path = file.path;
    }
  }
  double seconds = 0;
  for (const FileRead& read : reads) seconds += read.seconds;
  std::printf("%zu files read alone in %.2f s of processor time; slowest %.3f s (%s)\n",
              files.size(), seconds, slowest->seconds, slowest_path.c_str());
  if (largest != nullptr) {
    std::printf("most memory added: %s (%s)\n", megabytes(largest->peak_bytes).c_str(),
                largest_path.c_str());
  } else {
    std::printf("memory: not measured here (%s)\n",
                memory_tells ? "no peak of resident memory to restart" : "address sanitizer");
  }
}

}  // namespace
}  // namespace chazhao::testing
