#pragma once

// The corpus of office files written by other programs, read in place: the folder named by
// CHAZHAO_CORPUS, or else shared/corpus beside the source folder. Its SOURCES.tsv lists every
// file (kind, repository, path, blob, size); a file lies at <kind>/<repository>/<path>.
// Tests that use it skip where it is absent.
//
// The files that must be refused are listed in tests/search/corpus_refused.tsv, one line each:
// the file's path in the corpus, a tab, and why. Files read, but beyond the time or memory a
// file may take, are named in tests/search/corpus_over_bounds.tsv with what was measured and
// why.

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao::testing {

inline std::optional<std::filesystem::path> office_corpus_folder() {
  const char* named = std::getenv("CHAZHAO_CORPUS");
  const std::filesystem::path folder =
      named != nullptr && *named != '\0'
          ? std::filesystem::path(named)
          : std::filesystem::path(CHAZHAO_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code error;
  if (!std::filesystem::is_regular_file(folder / "SOURCES.tsv", error)) return std::nullopt;
  return folder;
}

inline std::string office_corpus_absent() {
  return "no corpus of office files: neither CHAZHAO_CORPUS nor " CHAZHAO_SOURCE_DIR
         "/../shared/corpus holds SOURCES.tsv";
}

struct CorpusFile {
  std::string kind;  // docx or xlsx
  std::string path;  // relative to the corpus folder, with '/'
};

// Every file that SOURCES.tsv lists, in its order.
inline std::vector<CorpusFile> office_corpus_files(const std::filesystem::path& folder) {
  std::vector<CorpusFile> files;
  std::ifstream in(folder / "SOURCES.tsv", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find('\t');
    const auto second = line.find('\t', first + 1);
    const auto third = line.find('\t', second + 1);
    if (third == std::string::npos) continue;
    const std::string kind = line.substr(0, first);
    files.push_back({kind, kind + "/" + line.substr(first + 1, second - first - 1) + "/" +
                               line.substr(second + 1, third - second - 1)});
  }
  return files;
}

// A file of the corpus by its path there, which SOURCES.tsv gives in UTF-8.
inline std::filesystem::path corpus_file_path(const std::filesystem::path& folder,
                                              const std::string& relative) {
  return folder / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
}

// A list of files and why: path, tab, reason; empty lines and lines from '#' are left out.
inline std::map<std::string, std::string> corpus_list(const std::string& name) {
  std::map<std::string, std::string> list;
  std::ifstream in(std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/search" / name,
                   std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    const auto tab = line.find('\t');
    list[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
  }
  return list;
}

// The files that must be refused.
struct CorpusRefusals {
  std::map<std::string, std::string> refused = corpus_list("corpus_refused.tsv");

  // Read, but known to pass a file's bounds of time or memory.
  std::map<std::string, std::string> over_bounds = corpus_list("corpus_over_bounds.tsv");

  bool listed(const std::string& path) const { return refused.contains(path); }
};

}  // namespace chazhao::testing
