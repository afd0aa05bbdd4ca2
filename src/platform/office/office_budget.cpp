#include "platform/office/office_budget.h"

#include <algorithm>

namespace chazhao {

std::uint64_t part_read_bytes(std::uint64_t inflated) {
  if (inflated <= xml_tree_part_cap_bytes) {
    return 4 * inflated + std::min<std::uint64_t>(7 * inflated, xml_tree_cap_bytes);
  }
  return inflated + 2 * zip_chunk_bytes;
}

std::uint64_t header_size(const ZipPackage& package, const std::optional<std::string>& part) {
  if (!part) return 0;
  return zip_part_size(package, *part).value_or(0);
}

std::uint64_t office_scratch_bytes(const OfficeScratch& scratch) {
  return scratch.zip.capacity + scratch.inflated.capacity + scratch.tree_copy.capacity +
         (scratch.tape ? xml_tape_bytes(*scratch.tape) : 0);
}

void empty_office_scratch(OfficeScratch& scratch) {
  scratch.zip.compressed.reset();
  scratch.zip.capacity = 0;
  scratch.inflated = {};
  scratch.tree_copy = {};
  scratch.tape.reset();
}

void end_office_read(std::uint64_t held, OfficeScratch& scratch) {
  if (held <= office_scratch_kept_bytes &&
      office_scratch_bytes(scratch) <= office_scratch_kept_bytes) {
    return;
  }
  empty_office_scratch(scratch);
  give_back_freed_memory();
}

}  // namespace chazhao
