#include "search/text_match.h"

#include "search/lowercase.h"

namespace chazhao {

std::string to_lower_full(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  append_lower_full(text, lowered);
  return lowered;
}

namespace {

char ascii_lower(char c) {
  return static_cast<char>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5));
}

// Whether `query` occurs in the lower-case form of the ASCII text `candidate`, without building it.
bool ascii_contains_lowered(std::string_view candidate, std::string_view query) {
  const char first = query[0];
  const std::size_t last_start = candidate.size() - query.size();
  for (std::size_t i = 0; i <= last_start; ++i) {
    if (ascii_lower(candidate[i]) != first) continue;
    std::size_t k = 1;
    while (k < query.size() && ascii_lower(candidate[i + k]) == query[k]) ++k;
    if (k == query.size()) return true;
  }
  return false;
}

}  // namespace

bool contains_lowercased(std::string_view candidate, std::string_view query) {
  if (query.empty()) return true;
  // No character lower-cases to an ASCII capital, and ASCII lower-cases to ASCII (both checked
  // against the tables by the tests), so these queries are settled without lower-casing.
  bool query_ascii = true;
  for (const char byte : query) {
    const auto c = static_cast<unsigned char>(byte);
    if (static_cast<unsigned>(c - 'A') < 26u) return false;
    if (c >= 0x80) query_ascii = false;
  }
  if (is_ascii(candidate)) {
    if (!query_ascii || query.size() > candidate.size()) return false;
    return ascii_contains_lowered(candidate, query);
  }

  // Called once per name over whole indexes: the buffer is kept so that no call allocates once
  // it has grown to the longest name.
  thread_local std::string lowered;
  lowered.clear();
  append_lower_full(candidate, lowered);
  if (query.size() > lowered.size()) return false;
  return std::string_view(lowered).find(query) != std::string_view::npos;
}

std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) return {};
  return name.substr(dot);
}

std::string lower_extension(std::string_view name) {
  return to_lower_full(extension_of(name));
}

std::string result_path(std::string_view dirpath, std::string_view name) {
  std::string path;
  path.reserve(dirpath.size() + 1 + name.size());
  path.append(dirpath);
  path += '/';
  path.append(name);
  return path;
}

}  // namespace chazhao
