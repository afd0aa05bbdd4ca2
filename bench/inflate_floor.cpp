// The content floor: opens each file named on standard input as the content search opens it
// and inflates the XML parts a content search must read (word/document.xml; a workbook's
// xl/*.xml parts) through zlib, discarding the bytes. A reader that also parses them cannot be
// faster.
//
// With --libdeflate the deflated parts are taken as they stand and inflated in one call with
// libdeflate, their CRC checked, as the content search does for the parts it reads whole: the
// floor of that way of inflating.
//
// With --threads N (0: one for each core) the files are shared out among N threads, each taking
// the next file in turn, as the content search shares them among its workers: the floor of a
// search on that many cores.
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/office/zip_package.h"
#include "platform/office/zip_part_stream.h"

namespace {

using chazhao::ZipArchive;
using chazhao::ZipEntry;

bool wanted(std::string_view file, std::string_view entry) {
  if (file.ends_with(".docx")) return entry == "word/document.xml";
  return entry.starts_with("xl/") && entry.ends_with(".xml");
}

long long inflate_with_zlib(const ZipArchive& archive, const ZipEntry& entry) {
  thread_local char buffer[1 << 16];
  const auto range = chazhao::zip_entry_data(archive, entry);
  if (!range) return 0;
  chazhao::ZipPartStream stream(archive, entry, *range);
  long long bytes = 0;
  for (;;) {
    const auto got = stream.fill(buffer, sizeof buffer);
    if (!got) return 0;
    if (*got == 0) return bytes;
    bytes += static_cast<long long>(*got);
  }
}

long long inflate_with_libdeflate(const ZipArchive& archive, const ZipEntry& entry) {
  thread_local libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  thread_local std::vector<char> in;
  thread_local std::vector<char> out;
  if (entry.method != chazhao::zip_method_deflated) return inflate_with_zlib(archive, entry);
  const auto range = chazhao::zip_entry_data(archive, entry);
  if (!range) return 0;
  in.resize(range->size);
  out.resize(entry.size);
  if (!chazhao::read_zip_bytes(archive, range->offset, in.data(), in.size())) return 0;
  std::size_t produced = 0;
  if (libdeflate_deflate_decompress(decompressor, in.data(), in.size(), out.data(), out.size(),
                                    &produced) != LIBDEFLATE_SUCCESS ||
      libdeflate_crc32(0, out.data(), produced) != entry.crc) {
    return 0;
  }
  return static_cast<long long>(produced);
}

long long inflate_file(const std::string& file, bool libdeflate) {
  const auto package = chazhao::open_zip_file(file);
  if (!package) return 0;
  long long bytes = 0;
  for (const ZipEntry& entry : package->archive.entries) {
    if (!wanted(file, entry.name)) continue;
    bytes += libdeflate ? inflate_with_libdeflate(package->archive, entry)
                        : inflate_with_zlib(package->archive, entry);
  }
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
