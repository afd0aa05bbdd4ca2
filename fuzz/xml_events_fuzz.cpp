// Feeds arbitrary bytes as one XML part to both parsers: the pass over plain parts and expat.
// Every event they tell (names by URI, attributes as told, text) and the verdict must be the
// same.

#include <cstddef>
#include <cstdint>

#include "part_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chazhao::fuzzing::run_xml_events_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
