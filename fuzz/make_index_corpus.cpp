// Writes the seed inputs of the index reader's fuzz target: small index files made by the
// writer, each showing one feature of the stream (memo fetches, runs, frames, wide text).
// Usage: make_index_corpus <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "index/index_file.h"

namespace {

using chazhao::DirectoryRecord;

std::vector<std::pair<std::string, std::vector<DirectoryRecord>>> seeds() {
  std::vector<DirectoryRecord> runs = {{"C:/", {}, {}}};
  for (int i = 0; i < 1001; ++i) runs[0].filenames.push_back(std::to_string(i));
  std::vector<DirectoryRecord> far_memo = {{"C:/", {}, {}}, {"C:/b", {"a"}, {"a"}}};
  for (int i = 0; i < 300; ++i) far_memo[0].filenames.push_back(std::to_string(i));
  far_memo[0].filenames.push_back("a");
  return {
      {"seed-empty", {}},
      {"seed-one-root", {{"C:/", {}, {"a.txt", "b"}}}},
      {"seed-memo-fetch",
       {{"C:/", {"a", "Ā", "文", "ab"}, {"b"}}, {"C:/a", {"b"}, {"ab", "文", "Ā", "a"}}}},
      {"seed-runs", runs},
      {"seed-long-memo-fetch", far_memo},
      {"seed-wide-text",
       {{"C:/",
         {"文件夹"},
         {"a\xED\xA0\x80"
          "b",
          "\xF0\x9F\x98\x80.txt"}},
        {"C:/文件夹", {}, {"报告.docx", "表.xlsx", "é"}}}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& [name, records] : seeds()) {
    const std::string bytes = chazhao::encode_index(records);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
