// The content floor: opens each file named on standard input with libzip and inflates the
// XML parts a content search must read (word/document.xml; a workbook's xl/*.xml parts),
// discarding the bytes. A reader that also parses them cannot be faster.
//
// With --libdeflate the deflated parts are taken from libzip as they stand and inflated in one
// call with libdeflate, their CRC checked, as the content search does for the parts it reads
// whole: the floor of that way of inflating.
#include <libdeflate.h>
#include <zip.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool wanted(std::string_view file, std::string_view entry) {
  if (file.ends_with(".docx")) return entry == "word/document.xml";
  return entry.starts_with("xl/") && entry.ends_with(".xml");
}

long long inflate_with_libzip(zip_t* zip, zip_uint64_t index) {
  static char buffer[1 << 16];
  zip_file_t* entry = zip_fopen_index(zip, index, 0);
  if (!entry) return 0;
  long long bytes = 0;
  for (zip_int64_t n; (n = zip_fread(entry, buffer, sizeof buffer)) > 0;) bytes += n;
  zip_fclose(entry);
  return bytes;
}

long long inflate_with_libdeflate(zip_t* zip, zip_uint64_t index) {
  static libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  static std::vector<char> in;
  static std::vector<char> out;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(zip, index, 0, &stat) != 0 || stat.comp_method != ZIP_CM_DEFLATE) {
    return inflate_with_libzip(zip, index);
  }
  zip_file_t* entry = zip_fopen_index(zip, index, ZIP_FL_COMPRESSED);
  if (!entry) return 0;
  in.resize(stat.comp_size);
  out.resize(stat.size);
  const zip_int64_t got = zip_fread(entry, in.data(), in.size());
  zip_fclose(entry);
  if (got != static_cast<zip_int64_t>(in.size())) return 0;
  std::size_t produced = 0;
  if (libdeflate_deflate_decompress(decompressor, in.data(), in.size(), out.data(), out.size(),
                                    &produced) != LIBDEFLATE_SUCCESS ||
      libdeflate_crc32(0, out.data(), produced) != stat.crc) {
    return 0;
  }
  return static_cast<long long>(produced);
}

}  // namespace

int main(int argc, char** argv) {
  const bool libdeflate = argc > 1 && std::string_view(argv[1]) == "--libdeflate";
  std::string file;
  long long bytes = 0;
  while (std::getline(std::cin, file)) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!zip) continue;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
      if (!name || !wanted(file, name)) continue;
      const auto index = static_cast<zip_uint64_t>(i);
      bytes += libdeflate ? inflate_with_libdeflate(zip, index) : inflate_with_libzip(zip, index);
    }
    zip_close(zip);
  }
  std::printf("%lld\n", bytes);
  return 0;
}
