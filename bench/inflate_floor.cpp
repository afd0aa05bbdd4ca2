// The content floor: opens each file named on standard input with libzip and inflates the
// XML parts a content search must read (word/document.xml; a workbook's xl/*.xml parts),
// discarding the bytes. A reader that also parses them cannot be faster.
//
// With --libdeflate the deflated parts are taken from libzip as they stand and inflated in one
// call with libdeflate, their CRC checked, as the content search does for the parts it reads
// whole: the floor of that way of inflating.
//
// With --threads N (0: one for each core) the files are shared out among N threads, each taking
// the next file in turn, as the content search shares them among its workers: the floor of a
// search on that many cores.
#include <libdeflate.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

bool wanted(std::string_view file, std::string_view entry) {
  if (file.ends_with(".docx")) return entry == "word/document.xml";
  return entry.starts_with("xl/") && entry.ends_with(".xml");
}

long long inflate_with_libzip(zip_t* zip, zip_uint64_t index) {
  thread_local char buffer[1 << 16];
  zip_file_t* entry = zip_fopen_index(zip, index, 0);
  if (!entry) return 0;
  long long bytes = 0;
  for (zip_int64_t n; (n = zip_fread(entry, buffer, sizeof buffer)) > 0;) bytes += n;
  zip_fclose(entry);
  return bytes;
}

long long inflate_with_libdeflate(zip_t* zip, zip_uint64_t index) {
  thread_local libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  thread_local std::vector<char> in;
  thread_local std::vector<char> out;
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

long long inflate_file(const std::string& file, bool libdeflate) {
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!zip) return 0;
  long long bytes = 0;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (!name || !wanted(file, name)) continue;
    const auto index = static_cast<zip_uint64_t>(i);
    bytes += libdeflate ? inflate_with_libdeflate(zip, index) : inflate_with_libzip(zip, index);
  }
  zip_close(zip);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  bool libdeflate = false;
  unsigned threads = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--libdeflate") {
      libdeflate = true;
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    }
  }
  std::vector<std::string> files;
  for (std::string file; std::getline(std::cin, file);) files.push_back(file);
  std::atomic<std::size_t> next{0};
  std::atomic<long long> bytes{0};
  const auto work = [&] {
    long long mine = 0;
    for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
      mine += inflate_file(files[i], libdeflate);
    }
    bytes += mine;
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  std::printf("%lld\n", bytes.load());
  return 0;
}
