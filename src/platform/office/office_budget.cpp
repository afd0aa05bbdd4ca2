#include "platform/office/office_budget.h"

#include <algorithm>

namespace chazhao {

std::uint64_t part_read_bytes(std::uint64_t inflated) {
  if (inflated <= xml_whole_part_cap_bytes) {
    // Its bytes, their copy and what the reader keeps, beside the notes of its events: 6.4
    // times the part, and a little more.
    return 3 * inflated + std::min<std::uint64_t>(6 * inflated + inflated / 2, xml_tape_cap_bytes);
  }
  return inflated + 2 * zip_chunk_bytes;
}

std::uint64_t header_size(const ZipPackage& package, const std::optional<std::string>& part) {
  if (!part) return 0;
  return zip_part_size(package, *part).value_or(0);
}

std::uint64_t office_scratch_bytes(const OfficeScratch& scratch) {
  return scratch.zip.capacity + scratch.inflated.capacity + scratch.plain_copy.capacity +
         (scratch.tape ? xml_tape_bytes(*scratch.tape) : 0);
}

void empty_office_scratch(OfficeScratch& scratch) {
  scratch.zip.compressed.reset();
  scratch.zip.capacity = 0;
  scratch.inflated = {};
  scratch.plain_copy = {};
  scratch.tape.reset();
}

void trim_office_scratch(OfficeScratch& scratch) {
  if (office_scratch_bytes(scratch) > office_scratch_kept_bytes) empty_office_scratch(scratch);
}

OfficeScratch::~OfficeScratch() {
  if (budget == nullptr) return;
  // A worker of a search that ends while others read leaves them its memory.
  empty_office_scratch(*this);
  give_back_freed_memory();
}

}  // namespace chazhao
