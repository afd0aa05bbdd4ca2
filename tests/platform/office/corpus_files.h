#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Office files written by other programs, kept beside the project with a README and a list of
// where each came from (SOURCES.tsv): the tests read them where they lie and never copy them
// in. CHAZHAO_CORPUS names the folder; else it is ../shared/corpus beside the source folder.
namespace chazhao::testing {

inline std::filesystem::path corpus_folder() {
  if (const char* set = std::getenv("CHAZHAO_CORPUS"); set != nullptr && *set != '\0') {
    return std::filesystem::path(set);
  }
  return std::filesystem::path(CHAZHAO_SOURCE_DIR).parent_path() / "shared" / "corpus";
}

// The corpus file at `relative` ("xlsx/<owner>+<repository>/<path>"); nullopt where the
// corpus, or the file, is not there.
inline std::optional<std::filesystem::path> corpus_file(std::string_view relative) {
  std::filesystem::path file =
      corpus_folder() / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

inline std::string no_corpus_file(std::string_view relative) {
  return "the corpus of other programs' files has no " + std::string(relative) + " under " +
         corpus_folder().string() + " (CHAZHAO_CORPUS names another folder)";
}

}  // namespace chazhao::testing

// Skips the test where the corpus file is missing; else `file` is its path.
#define CHAZHAO_CORPUS_FILE(file, relative)                                        \
  const auto file##_found = ::chazhao::testing::corpus_file(relative);             \
  if (!file##_found) GTEST_SKIP() << ::chazhao::testing::no_corpus_file(relative); \
  const std::filesystem::path& file = *file##_found
