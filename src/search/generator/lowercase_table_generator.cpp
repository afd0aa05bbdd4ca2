// Writes the lower-case tables as a C++ source file, from the Unicode data files:
//   lowercase_table_generator UnicodeData.txt SpecialCasing.txt DerivedCoreProperties.txt out.cpp
// Runs on the build machine; the program only ever sees the generated arrays.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/extended_utf8.h"
#include "search/lowercase_table.h"

namespace {

using chazhao::LowercaseEntry;

struct CodePointCase {
  std::int32_t delta = 0;
  std::u32string full;  // set when the full mapping is not a single code point
  bool has_final = false;
  std::u32string final_form;
  std::uint8_t flags = 0;
};

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, separator)) fields.push_back(trim(field));
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

std::string without_comment(const std::string& line) {
  return line.substr(0, line.find('#'));
}

bool parse_code_point(const std::string& text, char32_t& code_point) {
  if (text.empty()) return false;
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (...) {
    return false;
  }
  if (used != text.size() || value >= chazhao::lowercase_code_point_end) return false;
  code_point = static_cast<char32_t>(value);
  return true;
}

bool parse_sequence(const std::string& text, std::u32string& sequence) {
  sequence.clear();
  std::istringstream stream(text);
  std::string item;
  while (stream >> item) {
    char32_t code_point = 0;
    if (!parse_code_point(item, code_point)) return false;
    sequence.push_back(code_point);
  }
  return true;
}

[[noreturn]] void fail(const std::string& file, int line_number, const std::string& why) {
  std::cerr << file << ":" << line_number << ": " << why << "\n";
  std::exit(1);
}

void read_unicode_data(const std::string& path, std::vector<CodePointCase>& cases) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot read");
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (trim(line).empty()) continue;
    const auto fields = split(line, ';');
    char32_t code_point = 0;
    if (fields.size() < 15 || !parse_code_point(fields[0], code_point)) {
      fail(path, line_number, "unexpected line");
    }
    char32_t lower = 0;
    if (fields[13].empty()) continue;
    if (!parse_code_point(fields[13], lower)) fail(path, line_number, "bad lower-case mapping");
    cases[code_point].delta =
        static_cast<std::int32_t>(lower) - static_cast<std::int32_t>(code_point);
  }
}

void read_special_casing(const std::string& path, std::vector<CodePointCase>& cases) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot read");
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string data = trim(without_comment(line));
    if (data.empty()) continue;
    auto fields = split(data, ';');
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    char32_t code_point = 0;
    std::u32string lower;
    if (fields.size() < 4 || !parse_code_point(fields[0], code_point) ||
        !parse_sequence(fields[1], lower)) {
      fail(path, line_number, "unexpected line");
    }
    CodePointCase& entry = cases[code_point];
    if (fields.size() == 4) {
      if (lower.empty()) fail(path, line_number, "empty lower-case mapping");
      // Unconditional: replaces the simple mapping.
      if (lower.size() == 1) {
        entry.delta = static_cast<std::int32_t>(lower[0]) - static_cast<std::int32_t>(code_point);
        entry.full.clear();
      } else {
        entry.delta = 0;
        entry.full = lower;
      }
      continue;
    }
    std::istringstream conditions(fields[4]);
    std::vector<std::string> condition_list;
    for (std::string item; conditions >> item;) condition_list.push_back(item);
    const bool language_specific =
        !condition_list.empty() &&
        condition_list[0].find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    if (language_specific) continue;  // the default mapping applies no language's rules
    if (condition_list.size() == 1 && condition_list[0] == "Final_Sigma" && !lower.empty()) {
      entry.has_final = true;
      entry.final_form = lower;
      continue;
    }
    fail(path, line_number, "condition this generator does not know: " + fields[4]);
  }
}

void read_properties(const std::string& path, std::vector<CodePointCase>& cases) {
  std::ifstream in(path);
  if (!in) fail(path, 0, "cannot read");
  std::string line;
  int line_number = 0;
  int wanted_lines = 0;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string data = trim(without_comment(line));
    if (data.empty()) continue;
    const auto fields = split(data, ';');
    if (fields.size() < 2) fail(path, line_number, "unexpected line");
    std::uint8_t flag = 0;
    if (fields[1] == "Cased") flag = chazhao::lowercase_cased;
    if (fields[1] == "Case_Ignorable") flag = chazhao::lowercase_case_ignorable;
    if (flag == 0) continue;
    ++wanted_lines;
    char32_t first = 0;
    char32_t last = 0;
    const auto dots = fields[0].find("..");
    const bool ok = dots == std::string::npos
                        ? parse_code_point(fields[0], first) && parse_code_point(fields[0], last)
                        : parse_code_point(fields[0].substr(0, dots), first) &&
                              parse_code_point(fields[0].substr(dots + 2), last);
    if (!ok || last < first) fail(path, line_number, "bad code point range");
    for (char32_t c = first; c <= last; ++c) cases[c].flags |= flag;
  }
  if (wanted_lines == 0) fail(path, line_number, "no Cased or Case_Ignorable lines");
}

// Appends the UTF-8 form of `sequence` to the mapped text (sharing an earlier copy) and
// returns its offset.
std::uint16_t place_text(std::string& mapped_text, const std::u32string& sequence,
                         std::uint8_t& length) {
  std::string bytes;
  for (char32_t c : sequence) chazhao::append_extended_utf8(bytes, c);
  if (bytes.size() > 255) fail("mapped text", 0, "mapping too long");
  length = static_cast<std::uint8_t>(bytes.size());
  auto offset = mapped_text.find(bytes);
  if (offset == std::string::npos) {
    offset = mapped_text.size();
    mapped_text += bytes;
  }
  if (offset > 0xFFFF) fail("mapped text", 0, "mapped text too long");
  return static_cast<std::uint16_t>(offset);
}

using EntryKey = std::tuple<std::int32_t, std::uint16_t, std::uint8_t, std::uint8_t, std::uint16_t,
                            std::uint8_t>;

EntryKey key_of(const LowercaseEntry& e) {
  return {e.delta, e.full_offset, e.full_length, e.flags, e.final_offset, e.final_length};
}

template <typename T>
void write_array(std::ostream& out, const char* type, const char* name, const std::vector<T>& items,
                 int per_line) {
  out << "const " << type << " " << name << "[] = {";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % per_line == 0) out << "\n   ";
    out << " " << +items[i] << ",";
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: " << argv[0]
              << " UnicodeData.txt SpecialCasing.txt DerivedCoreProperties.txt out.cpp\n";
    return 2;
  }
  std::vector<CodePointCase> cases(chazhao::lowercase_code_point_end);
  read_unicode_data(argv[1], cases);
  read_special_casing(argv[2], cases);
  read_properties(argv[3], cases);

  std::string mapped_text;
  std::vector<LowercaseEntry> entries{LowercaseEntry{}};  // entry 0: unchanged, no properties
  std::map<EntryKey, std::uint16_t> entry_numbers{{key_of(entries[0]), 0}};
  std::vector<std::uint16_t> code_point_entries(chazhao::lowercase_code_point_end);
  for (char32_t c = 0; c < chazhao::lowercase_code_point_end; ++c) {
    const CodePointCase& source = cases[c];
    LowercaseEntry entry{};
    entry.delta = source.delta;
    entry.flags = source.flags;
    if (!source.full.empty()) {
      entry.full_offset = place_text(mapped_text, source.full, entry.full_length);
    }
    if (source.has_final) {
      entry.flags |= chazhao::lowercase_final_form;
      entry.final_offset = place_text(mapped_text, source.final_form, entry.final_length);
    }
    auto [it, added] =
        entry_numbers.try_emplace(key_of(entry), static_cast<std::uint16_t>(entries.size()));
    if (added) {
      if (entries.size() == 0xFFFF) fail("entries", 0, "too many distinct entries");
      entries.push_back(entry);
    }
    code_point_entries[c] = it->second;
  }

  // Identical blocks are stored once.
  std::vector<std::uint16_t> blocks;
  std::vector<std::uint16_t> block_entries;
  std::map<std::vector<std::uint16_t>, std::uint16_t> block_numbers;
  for (std::uint32_t b = 0; b < chazhao::lowercase_block_count; ++b) {
    const auto first = code_point_entries.begin() + b * chazhao::lowercase_block_size;
    std::vector<std::uint16_t> block(first, first + chazhao::lowercase_block_size);
    const auto number = static_cast<std::uint16_t>(block_numbers.size());
    auto [it, added] = block_numbers.try_emplace(block, number);
    if (added) block_entries.insert(block_entries.end(), block.begin(), block.end());
    blocks.push_back(it->second);
  }

  std::ofstream out(argv[4]);
  if (!out) fail(argv[4], 0, "cannot write");
  out << "// Generated by lowercase_table_generator from the Unicode data files. Do not edit.\n\n"
      << "#include \"search/lowercase_table.h\"\n\nnamespace chazhao {\n\n";
  out << "const LowercaseEntry lowercase_entries[] = {\n";
  for (const auto& e : entries) {
    out << "    {" << e.delta << ", " << e.full_offset << ", " << +e.full_length << ", " << +e.flags
        << ", " << e.final_offset << ", " << +e.final_length << "},\n";
  }
  out << "};\n\n";
  write_array(out, "std::uint16_t", "lowercase_blocks", blocks, 16);
  write_array(out, "std::uint16_t", "lowercase_block_entries", block_entries, 16);
  std::vector<int> text_bytes;
  for (unsigned char byte : mapped_text) text_bytes.push_back(byte);
  text_bytes.push_back(0);
  out << "const char lowercase_mapped_text[] = {";
  for (std::size_t i = 0; i < text_bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    out << " static_cast<char>(" << text_bytes[i] << "),";
  }
  out << "\n};\n\n}  // namespace chazhao\n";
  out.close();
  if (!out) fail(argv[4], 0, "write failed");
  std::cout << "lower-case tables: " << entries.size() << " entries, " << block_numbers.size()
            << " distinct blocks of " << chazhao::lowercase_block_size << "\n";
  return 0;
}
