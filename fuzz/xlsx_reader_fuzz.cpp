// Feeds arbitrary bytes to the workbook reader, as a package and as one of its parts. It must
// never crash, hang or grow without bound, whatever it returns.

#include <cstddef>
#include <cstdint>

#include "office_fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chazhao::fuzzing::run_xlsx_reader_input({reinterpret_cast<const char*>(data), size});
  return 0;
}
