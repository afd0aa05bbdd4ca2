#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "index_bytes.h"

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
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string name = entry.path().filename().string();
    const auto index = parse_index(bytes);
    // The stretches' readers and the general one agree on every kept input.
    EXPECT_EQ(fault_of(bytes, {.stretches = 3}), fault_of(bytes, {.general_only = true})) << name;
    if (name.starts_with("hand-")) {
      EXPECT_TRUE(index.has_value()) << name;
    }
    if (name.starts_with("seed-")) {
      ++seeds;
      ASSERT_TRUE(index.has_value()) << name;
      // A seed read back and written again gives the same bytes.
      EXPECT_EQ(encode_index(*index), bytes) << name;
    }
  }
  EXPECT_GE(seeds, 5);
}

}  // namespace
}  // namespace chazhao
