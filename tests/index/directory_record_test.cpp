/*
 * Checks the order of directory records twice over: `record_less` on hand-sorted neighbours, in
 * both directions, and `sort_records` on shuffled copies of such a list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "index_bytes.h"
#include "support/records/directory_records.h"

namespace chazhao {
namespace {

TEST(RecordOrder, PathsCompareAsUtf8Bytes) {
  // Each path sorts before the next.
  const std::vector<std::string> ascending = {
      "C:/",
      "C:/Program Files",
      "C:/Program Files (x86)",  // a blank sorts before a backslash
      "C:/Program Files\\Common Files",
      "C:/Z",
      "C:/a",
      "C:/é",                 // U+00E9: bytes C3 A9, above every ASCII byte
      "C:/\xED\xA0\x80",      // an unpaired surrogate, U+D800
      "C:/\xEE\x80\x80",      // U+E000
      "C:/\xF0\x9F\x98\x80",  // U+1F600 sorts after U+E000, unlike in UTF-16
      "D:/",
  };
  // Only neighbours are compared, so a new path must be inserted at its sorted place.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    const DirectoryRecord a{ascending[i], {}, {}};
    const DirectoryRecord b{ascending[i + 1], {}, {}};
    EXPECT_TRUE(record_less(a, b)) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_FALSE(record_less(b, a)) << ascending[i + 1] << " < " << ascending[i];
  }
}

// Lists compare name by name, not as joined text: {"a", "b"} comes before {"ab"} because "a" is
// less than "ab". Filenames count only when the dirnames are equal, so {} with "z" precedes {"a"}
// with none.
TEST(RecordOrder, EqualPathsCompareByDirnamesThenFilenames) {
  const std::vector<DirectoryRecord> ascending = {
      {"C:/x", {}, {"z"}},      {"C:/x", {"a"}, {}},         {"C:/x", {"a"}, {"b"}},
      {"C:/x", {"a", "b"}, {}}, {"C:/x", {"a", "b"}, {"a"}}, {"C:/x", {"ab"}, {}},
      {"C:/x", {"é"}, {}},
  };
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_TRUE(record_less(ascending[i], ascending[i + 1])) << i;
    EXPECT_FALSE(record_less(ascending[i + 1], ascending[i])) << i;
  }
  // A strict weak ordering, which `std::sort` requires, never puts an element before itself.
  EXPECT_FALSE(record_less(ascending[2], ascending[2]));

  std::vector<DirectoryRecord> shuffled = ascending;
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(7);
  for (int round = 0; round < 5; ++round) {
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    sort_records(shuffled);
    // No two records are equal, so exactly one sorted order can match.
    EXPECT_EQ(testing::tuples(shuffled), testing::tuples(ascending));
  }
}

}  // namespace
}  // namespace chazhao
