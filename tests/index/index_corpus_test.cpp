#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "index/index_file.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;

// Every input kept in the fuzz corpus goes through the reader here too, so that an input
// that once crashed it stays fixed. Seeds are well-formed indexes the writer made; inputs
// made by hand ("hand-") are well-formed indexes of other layouts.
TEST(IndexCorpus, EveryKeptInputParsesWithoutHarm) {
  const fs::path corpus = fs::path(CHAZHAO_SOURCE_DIR) / "fuzz" / "corpus" / "index_reader";
  int seeds = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = entry.path().filename().string();
    const std::size_t size = bytes.size();
    const auto index = parse_index(std::move(bytes));
    if (name.starts_with("hand-")) {
      EXPECT_TRUE(index.has_value()) << name;
    }
    if (name.starts_with("seed-")) {
      ++seeds;
      ASSERT_TRUE(index.has_value()) << name;
      // A seed read back and written again gives the same bytes.
      std::vector<DirectoryRecord> records;
      for (const auto& view : index->records()) {
        records.push_back({std::string(view.dirpath),
                           std::vector<std::string>(view.dirnames.begin(), view.dirnames.end()),
                           std::vector<std::string>(view.filenames.begin(), view.filenames.end())});
      }
      const std::string again = encode_index(records);
      EXPECT_EQ(again.size(), size) << name;
      EXPECT_TRUE(std::equal(again.begin(), again.end(), index->bytes.data(),
                             index->bytes.data() + index->bytes.size()))
          << name;
    }
  }
  EXPECT_GE(seeds, 5);
}

}  // namespace
}  // namespace chazhao
