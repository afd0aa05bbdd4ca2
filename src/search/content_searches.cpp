#include <algorithm>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_pass.h"
#include "index/root_tally.h"
#include "messages/messages.h"
#include "platform/byte_budget.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xlsx_reader.h"
#include "platform/path_shape.h"
#include "search/content_results.h"
#include "search/preamble.h"
#include "search/read_ahead.h"
#include "search/search_commands.h"
#include "search/search_options.h"
#include "search/text_match.h"

namespace chazhao {
namespace {

// The candidates of a content search: names with the extension whose name holds no "$" (the
// office programs' lock files are named ~$...), in index order, as a visitor of the pass.
struct CandidateVisitor {
  const Preamble* preamble = nullptr;
  std::string_view extension;
  std::vector<std::string> list{};
  std::string dirpath{};
  bool in_scope_now = false;
  bool in_files = false;

  void begin_record(std::string_view path) {
    in_scope_now = in_scope(path, preamble->p);
    // The pass's bytes move on: the path is kept while its names come.
    if (in_scope_now) dirpath.assign(path);
    in_files = false;
  }
  void folder_names_end() { in_files = true; }
  void name(std::string_view name, bool) {
    if (!in_files || !in_scope_now) return;
    // Only an x, or a capital X, lower-cases to x: most names are passed by at their last byte.
    if (name.empty() || (name.back() | 0x20) != 'x') return;
    if (name.find('$') != std::string_view::npos) return;
    if (lower_extension(name) != extension) return;
    list.push_back(result_path(dirpath, name));
  }
  // A name of one character has no extension.
  std::size_t later_name() { return 0; }
  void settle(std::size_t, std::string_view) {}
};

// The candidates from the index file, read in one pass; false when it is no index.
bool read_candidates(const Preamble& preamble, std::string_view extension,
                     std::vector<std::string>& list, RootTally* tally) {
  auto pass = read_index_pass_tallying<CandidateVisitor>(
      index_file_path(),
      [&](bool) {
        CandidateVisitor visitor;
        visitor.preamble = &preamble;
        visitor.extension = extension;
        return visitor;
      },
      tally);
  if (!pass.read()) return false;
  for (CandidateVisitor& visitor : pass.visitors) {
    for (std::string& path : visitor.list) list.push_back(std::move(path));
  }
  return true;
}

// What a paragraph's or a cell's text must pass: the query, and the pattern where one is given
// (each file's reader matches it with a matcher of its own).
struct TextTest {
  PreparedQuery words;
  const NamePattern* pattern = nullptr;
};

// Whether `text` passes, `lowered` and `matcher` being the reader's own.
bool passes(const TextTest& test, std::string_view text, std::string& lowered,
            std::optional<PatternMatcher>& matcher) {
  if (!contains_lowercased(text, test.words, false, lowered)) return false;
  return !matcher || matcher->matches_lower_case_of(text);
}

// What a worker found in one candidate: its matches, and whether it could be read whole.
struct FileReading {
  bool readable = false;
  ContentResults matches;
};

// What the workers of a content search hold together while they read, beyond what each keeps
// between files (office_budget.h) and the results: with the program's own few megabytes, a
// search stays within 64 MB of its results however many cores read. Large workbooks are then
// read a few at a time (three of 250,000 cells), files of common sizes all at once.
constexpr std::uint64_t content_scan_budget_bytes = 52ull << 20;

// How far the workers may read ahead of the file whose turn it is. Every result is held until
// the scan ends anyway, so a file read ahead costs only its slot (some hundred bytes); a window
// of a few files per worker let one slow file hold the others back instead: in the corpus of
// other writers' documents, one takes a quarter of the scan's work, and with 32 files of window
// the workers stood idle behind it (2.3 times one core at best on eight, by the files' own
// costs; 4.0 with this window).
constexpr std::size_t content_scan_window = 1024;

// Reads the candidates on worker threads through `read_file` (its real path, its matches,
// stop token, the worker's scratch; false when unreadable) and takes what they found in candidate
// order, here on the window thread: the bar's value, the failure line and one event point per
// candidate come at its turn, as if each were read right there. Each file's matches go to
// `links` as they are, without a copy. False when the window was closed meanwhile: the
// workers are stopped then (or never started) and nothing more is shown.
template <typename ReadFile>
bool scan_candidates(Ui& ui, const std::vector<std::string>& ticked,
                     const std::vector<std::string>& list, ReadFile read_file,
                     std::vector<ContentResults>& links, std::size_t limit) {
  ui.set_progress_maximum(static_cast<double>(list.size()));
  if (ui.window_lost()) return false;
  // Candidates lie on the ticked drives only.
  const DriveFolders drives = look_up_drives(ticked);
  const std::size_t workers = read_ahead_workers();
  ByteBudget budget(content_scan_budget_bytes);
  ReadAhead<FileReading, OfficeScratch> ahead(
      list.size(),
      [&](std::size_t index, std::stop_token stop, OfficeScratch& scratch) {
        FileReading reading;
        const auto real = real_path_of(list[index], drives);
        reading.readable = real && read_file(*real, reading.matches, stop, scratch);
        if (!reading.matches.results.empty()) reading.matches.file = list[index];
        return reading;
      },
      workers, std::min(list.size(), std::max(content_scan_window, 4 * workers)),
      [&] {
        OfficeScratch scratch;
        scratch.budget = &budget;
        return scratch;
      });
  int jin = 0;
  std::size_t k = 0;
  for (const std::string& candidate : list) {
    ui.set_progress_value(++jin);
    FileReading reading = ahead.take();
    if (!reading.readable) ui.append_text(candidate + "无法打开文件" + "\n");
    k += reading.matches.results.size();
    if (!reading.matches.results.empty()) links.push_back(std::move(reading.matches));
    if (!ui.process_events()) return false;
    // With a limit reached, the files after this one could add nothing that is shown.
    if (limit != 0 && k >= limit) break;
  }
  return true;
}

std::size_t count_of(const std::vector<ContentResults>& links) {
  std::size_t k = 0;
  for (const ContentResults& file : links) k += file.results.size();
  return k;
}

// The search through the contents of the candidates with `extension`: the preamble, the scan
// of the candidates on the workers, then the results in candidate order. `read_matches` reads
// one candidate's matching texts into its results; `write_result` shows one result.
template <typename ReadMatches, typename WriteResult>
Outcome content_search(AppState& state, Ui& ui, std::string_view extension,
                       ReadMatches read_matches, WriteResult write_result, std::size_t& k) {
  std::vector<std::string> list;
  const auto read = [&](const Preamble& found, RootTally* tally) {
    return read_candidates(found, extension, list, tally);
  };
  std::optional<Preamble> preamble = run_preamble(state, ui, dialog_x, read);
  if (!preamble) return failed_or_lost(ui);
  const SearchOptions& options = search_options_of(state);
  TextTest test{prepare_query(preamble->words), options.pattern.get()};
  if (test.pattern != nullptr && literal_text(*test.pattern)) {
    // Plain text: searched for as a query, which finds the same texts.
    test.words = prepare_query(*literal_text(*test.pattern));
    test.pattern = nullptr;
  } else if (test.pattern != nullptr) {
    test.words = prepare_query({});
  }

  std::vector<ContentResults> links;
  const bool open = scan_candidates(
      ui, preamble->p, list,
      [&](const std::filesystem::path& file, ContentResults& matches, std::stop_token stop,
          OfficeScratch& scratch) {
        return read_matches(file, test, matches, std::move(stop), scratch);
      },
      links, options.limit);
  if (!open) return Outcome::window_lost;
  k = results_shown(options, count_of(links));

  if (k == 0) tanchaung(ui, 5);
  if (options.count_only) return Outcome::completed;
  std::size_t left = k;
  for (const ContentResults& file : links) {
    for (std::size_t i = 0; i < file.results.size() && left > 0; ++i, --left) {
      write_result(content_result(file, i));
    }
  }
  return Outcome::completed;
}

// The end of a content search that showed `k` results.
Outcome finish_content_search(AppState& state, Ui& ui, Outcome scanned, std::size_t k) {
  if (scanned != Outcome::completed) return scanned;
  if (ui.window_lost()) return Outcome::window_lost;
  return finish_search(state, ui, k);
}

}  // namespace

Outcome program6(AppState& state, Ui& ui) {
  std::size_t k = 0;
  std::string line;
  const Outcome scanned = content_search(
      state, ui, ".docx",
      [](const std::filesystem::path& file, const TextTest& test, ContentResults& matches,
         std::stop_token stop, OfficeScratch& scratch) {
        std::string lowered;
        std::optional<PatternMatcher> matcher;
        if (test.pattern != nullptr) matcher.emplace(*test.pattern);
        return read_docx_file(
            file,
            [&](std::string_view paragraph) {
              if (!passes(test, paragraph, lowered, matcher)) return;
              add_content_result(matches, {}, {}, paragraph);
            },
            scratch, std::move(stop));
      },
      [&](const ContentResultView& record) {
        ui.append_path_link(record.file);
        // The text and its line break in one, so that the companion's --null ends the line.
        line.assign(record.text).append("\n");
        ui.append_text(line);
      },
      k);
  // The bar keeps the number of the last document: it stays full.
  return finish_content_search(state, ui, scanned, k);
}

Outcome program7(AppState& state, Ui& ui) {
  std::size_t k = 0;
  std::string line;
  const Outcome scanned = content_search(
      state, ui, ".xlsx",
      [](const std::filesystem::path& file, const TextTest& test, ContentResults& matches,
         std::stop_token stop, OfficeScratch& scratch) {
        std::string lowered;
        std::optional<PatternMatcher> matcher;
        if (test.pattern != nullptr) matcher.emplace(*test.pattern);
        return read_xlsx_file(
            file,
            [&](const XlsxCell& cell) {
              if (!passes(test, cell.text, lowered, matcher)) return;
              add_content_result(matches, cell.sheet, cell.address(), cell.text);
            },
            scratch, std::move(stop));
      },
      [&](const ContentResultView& record) {
        ui.append_path_link(record.file);
        line.assign(record.sheet).append(record.address).append("\n");
        ui.append_text(line);
        line.assign(record.text).append("\n");
        ui.append_text(line);
      },
      k);
  if (scanned == Outcome::completed) ui.stop_progress();
  return finish_content_search(state, ui, scanned, k);
}

}  // namespace chazhao
