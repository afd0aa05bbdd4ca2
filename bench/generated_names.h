#pragma once

// The names both benchmark generators make, from one seed: the tree on disk and the made-up
// index take the same shape. About one word in ten is Chinese; extensions are of mixed case.
#include <random>
#include <string>

namespace bench {

inline constexpr int max_depth = 8;
inline const char* const extensions[] = {".txt",  ".jpg",  ".JPG", ".png", ".Png", ".mp4",
                                         ".docx", ".xlsx", ".exe", ".zip", ".pdf", ".c",
                                         ".h",    ".log",  ".DOC", ""};

inline std::string random_word(std::mt19937_64& rng) {
  std::string word;
  if (rng() % 10 == 0) {
    const int length = 2 + static_cast<int>(rng() % 5);
    for (int i = 0; i < length; ++i) {
      const char32_t c = 0x4E00 + rng() % (0x9FA5 - 0x4E00);
      word += static_cast<char>(0xE0 | (c >> 12));
      word += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      word += static_cast<char>(0x80 | (c & 0x3F));
    }
    return word;
  }
  const int length = 3 + static_cast<int>(rng() % 10);
  for (int i = 0; i < length; ++i) {
    const char base = rng() % 6 == 0 ? 'A' : 'a';
    word += static_cast<char>(base + rng() % 26);
  }
  return word;
}

}  // namespace bench
