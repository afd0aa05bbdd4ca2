#include "platform/large_table.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/address_limit.h"

namespace chazhao {
namespace {

// A table grows from the heap onto its own mapping and across several large pages; every
// entry must survive each move, and every size must be given back as it was taken.
TEST(LargeTable, KeepsItsEntriesWhileGrowingFromTheHeapOntoLargePages) {
  for (const std::size_t count :
       {std::size_t{10}, std::size_t{131'071}, std::size_t{131'073}, std::size_t{1'500'000}}) {
    LargeTable<std::uint64_t> table;
    for (std::size_t i = 0; i < count; ++i) table.push_back(i * 2654435761u);
    ASSERT_EQ(table.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(table[i], i * 2654435761u) << "entry " << i << " of " << count;
    }
    LargeTable<std::uint64_t> copy = table;
    table.clear();
    table.shrink_to_fit();
    EXPECT_EQ(copy.back(), (count - 1) * 2654435761u);
  }
}

#ifndef CHAZHAO_NO_ADDRESS_LIMIT
// A table that no memory can hold is refused as the heap refuses, which is what the reader's
// out-of-memory handling catches. (The sanitizers' allocator ends the process instead.)
TEST(LargeTable, TableBeyondTheAddressSpaceThrowsBadAlloc) {
  LargeTable<std::uint64_t> table;
  EXPECT_THROW(table.reserve(std::size_t{1} << 59), std::bad_alloc);
  EXPECT_TRUE(table.empty());
}
#endif

}  // namespace
}  // namespace chazhao
