// Writes the pinyin tables as a C++ source file, from Unihan's readings:
//   pinyin_table_generator Unihan_Readings.txt out.cpp
// Takes every reading of kMandarin, kHanyuPinyin, kXHC1983 and kTGHZ2013, strips its tones
// and writes ü both as v and as u. Runs on the build machine; the program only ever sees the
// generated arrays.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "search/pinyin_table.h"

namespace {

using chazhao::PinyinSet;

[[noreturn]] void fail(const std::string& file, int line_number, const std::string& why) {
  std::cerr << file << ":" << line_number << ": " << why << "\n";
  std::exit(1);
}

// The code points of a UTF-8 text; false when it is not UTF-8.
bool decode(const std::string& text, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if ((byte & 0xC0) != 0x80) return false;
      c = c << 6 | (byte & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(length);
  }
  return true;
}

// A letter of a reading without its tone mark; 'U' stands for ü, 0 for a tone mark written
// as a combining character (dropped), '?' for anything else.
char base_letter(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  switch (c) {
    case U'à':
    case U'á':
    case U'ā':
    case U'ǎ':
      return 'a';
    case U'è':
    case U'é':
    case U'ē':
    case U'ě':
    case U'ê':
    case U'ế':
    case U'ề':
      return 'e';
    case U'ì':
    case U'í':
    case U'ī':
    case U'ǐ':
      return 'i';
    case U'ò':
    case U'ó':
    case U'ō':
    case U'ǒ':
      return 'o';
    case U'ù':
    case U'ú':
    case U'ū':
    case U'ǔ':
      return 'u';
    case U'ü':
    case U'ǖ':
    case U'ǘ':
    case U'ǚ':
    case U'ǜ':
      return 'U';
    case U'ń':
    case U'ň':
    case U'ǹ':
      return 'n';
    case U'ḿ':
      return 'm';
    case 0x0300:
    case 0x0301:
    case 0x0302:
    case 0x0304:
    case 0x030C:
      return 0;
    case 0x0308:  // a diaeresis after u makes ü
      return 'D';
    default:
      return '?';
  }
}

// The ASCII forms of one reading as Unihan writes it: one, or two where it holds ü.
std::vector<std::string> ascii_forms(const std::string& reading, const std::string& file,
                                     int line_number) {
  std::u32string code_points;
  if (!decode(reading, code_points)) fail(file, line_number, "not UTF-8: " + reading);
  std::string base;
  for (const char32_t c : code_points) {
    const char letter = base_letter(c);
    if (letter == '?') fail(file, line_number, "a letter this generator does not know: " + reading);
    if (letter == 0) continue;
    if (letter == 'D') {
      if (base.empty() || base.back() != 'u') fail(file, line_number, "diaeresis not after u");
      base.back() = 'U';
      continue;
    }
    base += letter;
  }
  if (base.empty() || base.size() > chazhao::pinyin_reading_max) {
    fail(file, line_number, "reading of unexpected length: " + reading);
  }
  if (base.find('U') == std::string::npos) return {base};
  std::string with_v = base;
  std::string with_u = base;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (base[i] == 'U') {
      with_v[i] = 'v';
      with_u[i] = 'u';
    }
  }
  return {with_v, with_u};
}

// The readings of one field's value. kMandarin lists readings; the dictionary fields list
// places, then a colon and the readings found there, comma-separated.
std::vector<std::string> field_readings(const std::string& value) {
  std::vector<std::string> readings;
  std::istringstream items(value);
  for (std::string item; items >> item;) {
    const auto colon = item.find(':');
    const std::string list = colon == std::string::npos ? item : item.substr(colon + 1);
    std::istringstream parts(list);
    for (std::string part; std::getline(parts, part, ',');) {
      if (!part.empty()) readings.push_back(part);
    }
  }
  return readings;
}

std::uint64_t reading_word(const std::string& reading) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < reading.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(reading[i])} << (8 * i);
  }
  return word;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " Unihan_Readings.txt out.cpp\n";
    return 2;
  }
  const std::string path = argv[1];
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot read");
  const std::set<std::string> fields = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013"};
  std::map<char32_t, std::set<std::string>> readings;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    const auto tab = line.find('\t');
    const auto second_tab = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (second_tab == std::string::npos || !line.starts_with("U+")) {
      fail(path, line_number, "unexpected line");
    }
    if (fields.count(line.substr(tab + 1, second_tab - tab - 1)) == 0) continue;
    std::size_t used = 0;
    unsigned long code_point = 0;
    try {
      code_point = std::stoul(line.substr(2, tab - 2), &used, 16);
    } catch (...) {
      fail(path, line_number, "bad code point");
    }
    if (used != tab - 2 || code_point >= chazhao::pinyin_code_point_end) {
      fail(path, line_number, "bad code point");
    }
    for (const std::string& reading : field_readings(line.substr(second_tab + 1))) {
      for (std::string& form : ascii_forms(reading, path, line_number)) {
        readings[static_cast<char32_t>(code_point)].insert(std::move(form));
      }
    }
  }
  if (readings.empty()) fail(path, line_number, "no readings");

  // Characters with the same readings share a set; set 0 is empty.
  std::vector<PinyinSet> sets{PinyinSet{0, 0, 0}};
  std::vector<std::uint64_t> set_readings;
  std::map<std::set<std::string>, std::uint16_t> set_numbers;
  std::vector<std::uint16_t> code_point_sets(chazhao::pinyin_code_point_end);
  for (const auto& [code_point, forms] : readings) {
    auto [it, added] = set_numbers.try_emplace(forms, static_cast<std::uint16_t>(sets.size()));
    if (added) {
      if (sets.size() == 0xFFFF) fail(path, 0, "too many distinct sets of readings");
      PinyinSet set{0, static_cast<std::uint32_t>(set_readings.size()),
                    static_cast<std::uint32_t>(forms.size())};
      for (const std::string& form : forms) {
        set.initials |= std::uint32_t{1} << (form[0] - 'a');
        set_readings.push_back(reading_word(form));
      }
      sets.push_back(set);
    }
    code_point_sets[code_point] = it->second;
  }

  // Identical blocks are stored once.
  std::vector<std::uint16_t> blocks;
  std::vector<std::uint16_t> block_sets;
  std::map<std::vector<std::uint16_t>, std::uint16_t> block_numbers;
  for (std::uint32_t b = 0; b < chazhao::pinyin_block_count; ++b) {
    const auto first = code_point_sets.begin() + b * chazhao::pinyin_block_size;
    std::vector<std::uint16_t> block(first, first + chazhao::pinyin_block_size);
    const auto number = static_cast<std::uint16_t>(block_numbers.size());
    auto [it, added] = block_numbers.try_emplace(block, number);
    if (added) block_sets.insert(block_sets.end(), block.begin(), block.end());
    blocks.push_back(it->second);
  }

  std::ofstream out(argv[2]);
  if (!out) fail(argv[2], 0, "cannot write");
  out << "// Generated by pinyin_table_generator from Unihan_Readings.txt. Do not edit.\n\n"
      << "#include \"search/pinyin_table.h\"\n\nnamespace chazhao {\n\n";
  out << "const PinyinSet pinyin_sets[] = {\n";
  for (const PinyinSet& set : sets) {
    out << "    {" << set.initials << "u, " << set.first << "u, " << set.count << "u},\n";
  }
  out << "};\n\nconst std::uint64_t pinyin_set_readings[] = {";
  for (std::size_t i = 0; i < set_readings.size(); ++i) {
    if (i % 6 == 0) out << "\n   ";
    out << " 0x" << std::hex << set_readings[i] << std::dec << "u,";
  }
  out << "\n};\n\n";
  const auto write_numbers = [&out](const char* name, const std::vector<std::uint16_t>& items) {
    out << "const std::uint16_t " << name << "[] = {";
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i % 16 == 0) out << "\n   ";
      out << " " << items[i] << ",";
    }
    out << "\n};\n\n";
  };
  write_numbers("pinyin_blocks", blocks);
  write_numbers("pinyin_block_sets", block_sets);
  out << "const std::uint32_t pinyin_distinct_blocks = " << block_numbers.size() << ";\n\n";
  out << "const std::uint64_t pinyin_initial_masks[] = {";
  std::size_t written = 0;
  for (unsigned letter = 0; letter < 26; ++letter) {
    for (std::size_t block = 0; block < block_numbers.size(); ++block) {
      std::uint64_t halves[2] = {0, 0};
      for (std::uint32_t n = 0; n < chazhao::pinyin_block_size; ++n) {
        const PinyinSet& set = sets[block_sets[block * chazhao::pinyin_block_size + n]];
        if ((set.initials >> letter & 1) != 0) halves[n / 64] |= std::uint64_t{1} << (n % 64);
      }
      for (const std::uint64_t half : halves) {
        if (written++ % 6 == 0) out << "\n   ";
        out << " 0x" << std::hex << half << std::dec << "u,";
      }
    }
  }
  out << "\n};\n\n";
  out << "}  // namespace chazhao\n";
  out.close();
  if (!out) fail(argv[2], 0, "write failed");
  std::cout << "pinyin tables: " << readings.size() << " characters, " << sets.size()
            << " sets of readings, " << block_numbers.size() << " distinct blocks of "
            << chazhao::pinyin_block_size << "\n";
  return 0;
}
