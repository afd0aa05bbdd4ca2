#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// The results of a content search in one file (a scan keeps one of these per file that has
// any), held until the scan has ended. An empty query makes every paragraph or cell a result,
// so a small file can give millions: the file's path is kept once, each sheet name once per
// run of its results, and all texts back to back in one arena, so that a result costs its
// text and sixteen bytes.
struct ContentResults {
  struct Result {
    std::uint64_t end;            // where the result's address and text end in the arena
    std::uint32_t sheet;          // index into sheets
    std::uint8_t address_length;  // the cell address before the text; 0 for a paragraph
  };
  std::string file;                 // the file's result path
  std::vector<std::string> sheets;  // one per run of results of one sheet; "" for a document
  std::string arena;
  std::vector<Result> results;
};

// One result in the order found. Consecutive results of one sheet share its entry.
void add_content_result(ContentResults& results, std::string_view sheet, std::string_view address,
                        std::string_view text);

// A result as it was added.
struct ContentResultView {
  std::string_view file;
  std::string_view sheet;
  std::string_view address;
  std::string_view text;
};
ContentResultView content_result(const ContentResults& results, std::size_t index);

}  // namespace chazhao
