#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/office/zip_package.h"

namespace chazhao {

struct OfficeScratch;

// The workbook's shared string table, all texts in one buffer.
struct SharedStrings {
  std::string text;
  std::vector<std::uint32_t> ends;  // where each string ends in `text`

  std::size_t size() const { return ends.size(); }
  std::string_view at(std::size_t index) const {
    const std::uint32_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
  }
};

// Caps on the whole table: beyond them the workbook is refused rather than held in memory.
inline constexpr std::size_t shared_strings_cap_bytes = 128u << 20;
inline constexpr std::size_t shared_strings_cap_count = 16u << 20;

// Rich text runs are joined; phonetic runs are left out. nullopt when the part cannot be read
// or passes a cap.
std::optional<SharedStrings> read_shared_strings(const ZipPackage& package, std::string_view part,
                                                 OfficeScratch& scratch);

}  // namespace chazhao
