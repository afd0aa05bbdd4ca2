// Feeds arbitrary bytes to the zip container alone: its directory, its names, each entry read
// by the stream and in one call. It must never crash, hang or grow without bound, and the two
// reads must agree.

#include <cstddef>
#include <cstdint>

#include "part_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chazhao::fuzzing::run_zip_archive_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
