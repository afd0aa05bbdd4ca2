#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>

#include "support/child_process.h"
#endif

#include <cstdint>
#include <new>
#include <string>

#include "search/name_scan.h"
#include "search/search_fixture.h"
#include "support/address_limit.h"

namespace chazhao::testing {
namespace {

std::string codes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// One record whose path is 60,000 bytes long and whose file names are "a" and "b", stored
// once (memo numbers 4 and 5), then fetched: "b" `b_fetches` times, "a" after every
// `b_fetches / a_fetches` of them.
std::string long_path_fetching(int b_fetches, int a_fetches) {
  const std::string path = "C:/" + std::string(60'000 - 3, 'p');
  std::string stream = codes({0x80, 0x04, 0x5D, 0x94, 0x28, 0x58});
  for (int i = 0; i < 4; ++i) stream.push_back(static_cast<char>((path.size() >> (8 * i)) & 0xFF));
  stream +=
      path + codes({0x94, 0x5D, 0x94, 0x5D, 0x94, 0x28, 0x8C, 1, 'a', 0x94, 0x8C, 1, 'b', 0x94});
  for (int i = 0; i < b_fetches; ++i) {
    stream += codes({0x68, 5});
    if ((i + 1) % (b_fetches / a_fetches) == 0) stream += codes({0x68, 4});
  }
  return stream + codes({0x65, 0x87, 0x94, 0x65, 0x2E});
}

class MemoFetchScanTest : public SearchTest {};

// A name the memo gives costs the scan about the bytes of its fetch, and only a name that
// passes costs its line: a long path fetched into a million times, of which four names pass,
// is found in little more memory than the file's (each fetch copying the path cost 60 GB).
TEST_F(MemoFetchScanTest, FetchesCostTheirBytesNotTheirFolderPath) {
  constexpr int b_fetches = 1'000'000;
  const std::string stream = long_path_fetching(b_fetches, 3);
  ASSERT_LT(stream.size(), std::size_t{4} << 20);
  write_raw_index(stream);
  const std::string line = "C:/" + std::string(60'000 - 3, 'p') + "/a";
  const auto search = [&] {
    const std::optional<NameScanFound> found =
        scan_index_names(index_path(), Preamble{{"C:/"}, "a"}, NameScan{});
    if (!found || found->count != 4) return false;
    RecordingUi seen;
    write_found(*found, seen);
    return seen.results == line + "\n" + line + "\n" + line + "\n" + line + "\n";
  };
#if !defined(_WIN32) && !defined(CHAZHAO_NO_ADDRESS_LIMIT)
  // Under an address-space limit in a child (plain builds only, see support/address_limit.h).
  const int status = run_in_child([&] {
    if (!limit_address_space_to_room(rlim_t{512} << 20)) ::_exit(child_cannot_run);
    try {
      return search();
    } catch (const std::bad_alloc&) {
      return false;
    }
  });
  if (status == child_cannot_run) GTEST_SKIP() << "cannot limit memory here";
  EXPECT_EQ(status, 0);
#else
  EXPECT_TRUE(search());
#endif
}

}  // namespace
}  // namespace chazhao::testing
