#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// The results of a content search (a scan keeps one of these per file that has any), held
// until the scan has ended. An empty query makes every paragraph or cell a result, so a small
// file can give millions: each file's path is kept once, each sheet name once per run of its
// results, and all texts back to back in one arena, so that a result costs its text and sixteen
// bytes.
struct ContentResults {
  struct Source {
    std::uint32_t file;  // index into files
    std::string sheet;   // empty for a document
  };
  struct Result {
    std::uint64_t end;            // where the result's address and text end in the arena
    std::uint32_t source;         // index into sources
    std::uint8_t address_length;  // the cell address before the text; 0 for a paragraph
  };
  std::vector<std::string> files;
  std::vector<Source> sources;
  std::string arena;
  std::vector<Result> results;
};

// One result in the order found. Consecutive results of one file (and sheet) share its entry.
void add_content_result(ContentResults& results, std::string_view file, std::string_view sheet,
                        std::string_view address, std::string_view text);

// A result as it was added.
struct ContentResultView {
  std::string_view file;
  std::string_view sheet;
  std::string_view address;
  std::string_view text;
};
ContentResultView content_result(const ContentResults& results, std::size_t index);

}  // namespace chazhao
