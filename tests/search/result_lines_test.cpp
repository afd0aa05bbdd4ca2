#include "search/result_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace chazhao {
namespace {

std::string joined(const ResultLines& lines) {
  std::string all;
  lines.for_each_piece([&](std::string_view piece) {
    EXPECT_EQ(piece.back(), '\n');
    all += piece;
  });
  return all;
}

// Stretches fill their lines at once from one store, so their pieces lie between each other's:
// each must still give back exactly its own lines, in order, whether short, past the first
// ones kept on the heap, or longer than a piece of the store.
TEST(ResultLines, StretchesSharingAStoreEachGiveBackTheirOwnLinesInOrder) {
  LineStore store;
  constexpr std::size_t stretches = 6;
  std::vector<ResultLines> lines(stretches);
  std::vector<std::string> expected(stretches);
  std::vector<std::size_t> counts(stretches, 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t s = 0; s < stretches; ++s) {
      lines[s].store = &store;
      threads.emplace_back([&, s] {
        for (std::size_t i = 0; i < 4000; ++i) {
          const std::string dirpath = "C:/" + std::string(i % 50, 'a' + static_cast<char>(s));
          // Now and then a name longer than any piece the store hands out.
          const std::string name = i % 997 == 5 ? std::string(70000, 'n') : "f" + std::to_string(i);
          lines[s].add(dirpath, name);
          expected[s] += dirpath + "/" + name + "\n";
          ++counts[s];
        }
      });
    }
  }
  for (std::size_t s = 0; s < stretches; ++s) {
    EXPECT_EQ(joined(lines[s]), expected[s]) << s;
    EXPECT_EQ(lines[s].count, counts[s]);
    EXPECT_EQ(lines[s].size(), expected[s].size());
  }
}

TEST(ResultLines, NoLinesGiveNoPieces) {
  LineStore store;
  ResultLines lines;
  lines.store = &store;
  std::size_t pieces = 0;
  lines.for_each_piece([&](std::string_view) { ++pieces; });
  EXPECT_EQ(pieces, 0u);
  EXPECT_EQ(lines.size(), 0u);
}

}  // namespace
}  // namespace chazhao
