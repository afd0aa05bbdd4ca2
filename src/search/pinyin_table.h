#pragma once

// The Mandarin readings of the ideographs, as the build generates them from Unihan's readings
// (kMandarin, kHanyuPinyin, kXHC1983, kTGHZ2013): every reading a character has there, in
// lower-case ASCII without tones, ü written both as v and as u. The generator
// (generator/pinyin_table_generator.cpp) includes this header too, so both agree on the layout.

#include <cstddef>
#include <cstdint>

namespace chazhao {

inline constexpr char32_t pinyin_code_point_end = 0x110000;
// Code points are looked up in two stages: the high bits pick a block, the low bits an entry.
inline constexpr unsigned pinyin_block_bits = 7;
inline constexpr std::uint32_t pinyin_block_size = std::uint32_t{1} << pinyin_block_bits;
inline constexpr std::uint32_t pinyin_block_count = pinyin_code_point_end >> pinyin_block_bits;
// No reading is longer (zhuang, shuang); a reading fits one 64-bit word.
inline constexpr unsigned pinyin_reading_max = 8;

// The readings of one or more characters. Each reading is a word of up to eight ASCII bytes,
// the first in the lowest byte, zero bytes after it: so the length of the beginning a text
// shares with it comes from one exclusive or.
struct PinyinSet {
  std::uint32_t initials;  // bit n: some reading begins with the letter 'a' + n
  std::uint32_t first;     // in pinyin_set_readings
  std::uint32_t count;
};

// Set 0 is the empty set: a character without readings.
extern const PinyinSet pinyin_sets[];
extern const std::uint64_t pinyin_set_readings[];
// pinyin_block_count block numbers, then pinyin_block_size set numbers for each block.
extern const std::uint16_t pinyin_blocks[];
extern const std::uint16_t pinyin_block_sets[];

// For each letter, then each distinct block: 128 bits, bit n for the block's code point n when
// one of its readings begins with that letter. A search looks at one letter's part alone,
// some ten kilobytes, for most characters of the names it tests.
extern const std::uint32_t pinyin_distinct_blocks;
extern const std::uint64_t pinyin_initial_masks[];

inline bool pinyin_reading_begins_with(char32_t code_point, unsigned letter) {
  if (code_point >= pinyin_code_point_end || letter >= 26) return false;
  const std::uint64_t* masks =
      pinyin_initial_masks + (std::size_t{letter} * pinyin_distinct_blocks +
                              pinyin_blocks[code_point >> pinyin_block_bits]) *
                                 2;
  return (masks[code_point >> 6 & 1] >> (code_point & 63) & 1) != 0;
}

inline const PinyinSet& pinyin_set_of(char32_t code_point) {
  if (code_point >= pinyin_code_point_end) return pinyin_sets[0];
  const std::uint32_t block = pinyin_blocks[code_point >> pinyin_block_bits];
  return pinyin_sets[pinyin_block_sets[block * pinyin_block_size +
                                       (code_point & (pinyin_block_size - 1))]];
}

}  // namespace chazhao
