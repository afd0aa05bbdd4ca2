#include "index/directory_record.h"

#include <algorithm>
#include <string_view>

namespace chazhao {

namespace {

// std::string_view compares through char_traits<char>, which orders bytes as unsigned char:
// the UTF-8 byte order, which is also code point order.
bool names_less(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const std::string& x, const std::string& y) {
                                        return std::string_view(x) < std::string_view(y);
                                      });
}

}  // namespace

bool record_less(const DirectoryRecord& a, const DirectoryRecord& b) {
  if (const int order = std::string_view(a.dirpath).compare(b.dirpath); order != 0)
    return order < 0;
  if (names_less(a.dirnames, b.dirnames)) return true;
  if (names_less(b.dirnames, a.dirnames)) return false;
  return names_less(a.filenames, b.filenames);
}

void sort_records(std::vector<DirectoryRecord>& records) {
  std::sort(records.begin(), records.end(), record_less);
}

}  // namespace chazhao
