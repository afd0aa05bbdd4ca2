// The content floor: opens each file named on standard input with libzip and inflates the
// XML parts a content search must read (word/document.xml; a workbook's xl/*.xml parts),
// discarding the bytes. A reader that also parses them cannot be faster.
#include <zip.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

bool wanted(std::string_view file, std::string_view entry) {
  if (file.ends_with(".docx")) return entry == "word/document.xml";
  return entry.starts_with("xl/") && entry.ends_with(".xml");
}

}  // namespace

int main() {
  std::string file;
  long long bytes = 0;
  static char buffer[1 << 16];
  while (std::getline(std::cin, file)) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) continue;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
      if (!name || !wanted(file, name)) continue;
      zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
      if (!entry) continue;
      for (zip_int64_t n; (n = zip_fread(entry, buffer, sizeof buffer)) > 0;) bytes += n;
      zip_fclose(entry);
    }
    zip_close(zip);
  }
  std::printf("%lld\n", bytes);
  return 0;
}
