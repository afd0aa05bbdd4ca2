#pragma once

// The lower-case tables that the build generates from the Unicode data files. The generator
// (generator/lowercase_table_generator.cpp) includes this header too, so both agree on the layout.

#include <cstdint>

namespace chazhao {

inline constexpr char32_t lowercase_code_point_end = 0x110000;
// Code points are looked up in two stages: the high bits pick a block, the low bits an entry in it.
inline constexpr unsigned lowercase_block_bits = 7;
inline constexpr std::uint32_t lowercase_block_size = std::uint32_t{1} << lowercase_block_bits;
inline constexpr std::uint32_t lowercase_block_count =
    lowercase_code_point_end >> lowercase_block_bits;

enum LowercaseFlag : std::uint8_t {
  lowercase_cased = 1,           // Cased
  lowercase_case_ignorable = 2,  // Case_Ignorable
  lowercase_final_form = 4,      // has a different mapping at the end of a word (Final_Sigma)
};

// What one code point lower-cases to. A code point whose full mapping is a single code point
// keeps it as `delta`; longer mappings (İ -> i U+0307) are UTF-8 bytes in lowercase_mapped_text.
struct LowercaseEntry {
  std::int32_t delta;
  std::uint16_t full_offset;
  std::uint8_t full_length;  // 0: the mapping is code point + delta
  std::uint8_t flags;
  std::uint16_t final_offset;  // UTF-8 of the word-final mapping, when lowercase_final_form is set
  std::uint8_t final_length;
};

extern const LowercaseEntry lowercase_entries[];
// lowercase_block_count block numbers, then lowercase_block_size entry numbers for each block.
extern const std::uint16_t lowercase_blocks[];
extern const std::uint16_t lowercase_block_entries[];
extern const char lowercase_mapped_text[];

inline const LowercaseEntry& lowercase_entry(char32_t code_point) {
  if (code_point >= lowercase_code_point_end) return lowercase_entries[0];
  const std::uint32_t block = lowercase_blocks[code_point >> lowercase_block_bits];
  return lowercase_entries[lowercase_block_entries[block * lowercase_block_size +
                                                   (code_point & (lowercase_block_size - 1))]];
}

}  // namespace chazhao
