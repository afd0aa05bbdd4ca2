// Writes the seed inputs of the index reader's fuzz target: small index files made by the
// writer, each showing one feature of the stream (memo fetches, runs, frames, wide text),
// and one made by hand whose records stand in frames of their own, so that the reader's
// second thread has places to begin at in an input of a few hundred bytes.
// Usage: make_index_corpus <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "index/index_file.h"
#include "support/records/directory_records.h"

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

// Records in runs, each record in a frame of its own; the first stores the name "a", the
// others fetch it.
std::string small_frames() {
  const auto framed = [](const std::string& content) {
    std::string out(1, '\x95');
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<char>((content.size() >> (8 * i)) & 0xFF));
    return out + content;
  };
  std::string stream = "\x80\x04" + framed("\x5D\x94\x28");
  for (int i = 0; i < 12; ++i) {
    const std::string path = "C:/" + std::to_string(i);
    std::string record = "\x8C" + std::string(1, static_cast<char>(path.size())) + path + "\x94";
    record += "\x5D\x94\x5D\x94\x28";
    // Memo numbers: the index list 0, then the path, the two lists and "a" of the first record.
    record += i == 0 ? std::string(
                           "\x8C\x01"
                           "a\x94")
                     : std::string("\x68\x04");
    record +=
        "\x8C\x02"
        "bc\x94\x65\x87\x94";
    stream += framed(record);
  }
  return stream + framed("\x65\x2E");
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
  const std::string bytes = small_frames();
  std::ofstream out(folder / "hand-small-frames", std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
