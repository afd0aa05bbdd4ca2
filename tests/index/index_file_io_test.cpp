#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>

#include "support/child_process.h"
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "index/packed_records.h"
#include "index_bytes.h"
#include "platform/file_io.h"
#include "platform/file_reading.h"
#include "support/address_limit.h"
#include "support/full_disk.h"
#include "support/scratch_folder.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;

using testing::ScratchFolder;

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_content(const fs::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

const std::vector<DirectoryRecord> sample = {{"C:/", {"文件夹"}, {"a.txt", "b"}},
                                             {"C:/文件夹", {}, {"a", "报告.docx"}}};

TEST(IndexFile, WriteReplacesTheFileAndReadsBack) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  put_content(file, "an older index");
  ASSERT_TRUE(write_index(sample, file));
  EXPECT_EQ(content_of(file), encode_index(sample));
  EXPECT_EQ(entries_of(folder.path), std::vector<std::string>{std::string(index_file_name)});
  const auto loaded = read_index(file);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(testing::tuples(*loaded), testing::tuples(sample));
}

// Written straight to the file in pieces, the stream is the same bytes as encoded whole:
// frames that close between pieces, texts too long for a frame, runs of 1000, memo fetches
// of far-back names.
TEST(IndexFile, StreamedWriteGivesTheBytesOfTheWholeEncoding) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  std::vector<DirectoryRecord> records = {{"C:/", {"a", "文"}, {}}};
  for (int i = 0; i < 3000; ++i) {
    DirectoryRecord& record = records.emplace_back();
    record.dirpath = "C:/folder " + std::to_string(i);
    for (int j = 0; j < (i % 7 == 0 ? 1001 : 40); ++j)
      record.filenames.push_back("name " + std::to_string(j));
    record.filenames.push_back(std::string(1, static_cast<char>('a' + i % 26)));
  }
  records.push_back({"C:/long", {}, {std::string(70000, 'x'), std::string(65535, 'y')}});
  records.push_back({"C:/" + std::string(300000, 'z'), {}, {"a"}});
  const std::string whole = encode_index(records);
  ASSERT_GT(whole.size(), 4u << 20);  // several pieces
  ASSERT_TRUE(write_index(pack(records), file));
  EXPECT_TRUE(content_of(file) == whole);
}

// A file of many megabytes is read in parts at once; they must join up byte for byte.
TEST(IndexFile, LargeFileReadsBackWhole) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}};
  for (int i = 0; i < 700'000; ++i) records[0].filenames.push_back("名字" + std::to_string(i));
  const std::string written = encode_index(records);
  ASSERT_GT(written.size(), std::size_t{9} << 20);
  put_content(file, written);
  const auto index = read_index(file);
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(testing::tuples(*index), testing::tuples(records));
}

TEST(IndexFile, TemporaryFileNeverHoldsTheIndexFileName) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  std::vector<std::string> while_writing;
  ASSERT_TRUE(replace_file_atomically(file, [&](const ContentSink& sink) {
    const bool written = sink("new");
    while_writing = entries_of(folder.path);
    return written;
  }));
  ASSERT_EQ(while_writing.size(), 1u);
  EXPECT_TRUE(while_writing[0].starts_with(temporary_file_prefix)) << while_writing[0];
  EXPECT_EQ(while_writing[0].find(index_file_name), std::string::npos);
  EXPECT_EQ(content_of(file), "new");
  EXPECT_EQ(entries_of(folder.path), std::vector<std::string>{std::string(index_file_name)});
}

TEST(IndexFile, ReadOfMissingFolderOrDamagedFileIsNoIndex) {
  ScratchFolder folder;
  EXPECT_FALSE(read_index(folder.path / "missing.pkl").has_value());
  EXPECT_FALSE(read_index(folder.path).has_value());  // a folder, not a file
  EXPECT_EQ(testing::read_records(folder.path / "missing.pkl").fault, IndexFault::unreadable);
  EXPECT_EQ(testing::read_records(folder.path).fault, IndexFault::unreadable);
  const fs::path cut = folder.path / "cut.pkl";
  const std::string whole = encode_index(sample);
  put_content(cut, whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(read_index(cut).has_value());
}

#ifndef _WIN32
// An index file that another program cuts short after it was opened, while the pass reads
// it, is no index: never the records of the part that was still there. Read by one stretch
// or by several, and through the general reader, the same.
TEST(IndexFile, FileCutShortWhileReadIsNoIndex) {
  ScratchFolder folder;
  std::vector<DirectoryRecord> records;
  for (int i = 0; i < 50000; ++i)
    records.push_back({"C:/f" + std::to_string(100000 + i), {}, {"file" + std::to_string(i)}});
  const fs::path file = folder.path / "盘目录.pkl";
  const std::string whole = encode_index(records);
  ASSERT_GT(whole.size(), std::size_t{1} << 20);
  for (const PassShape shape :
       {PassShape{.stretches = 1}, PassShape{.stretches = 6}, PassShape{.general_only = true}}) {
    for (const std::size_t cut : {whole.size() / 2, whole.size() - 1, std::size_t{3}}) {
      put_content(file, whole);
      const auto opened = open_for_reading(file);
      ASSERT_TRUE(opened.has_value());
      ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(cut)), 0);
      const testing::PassRecords read =
          testing::records_of(read_index_pass<testing::RecordCollector>(
              *opened, [](bool) { return testing::RecordCollector{}; }, shape));
      EXPECT_EQ(read.fault, IndexFault::unreadable) << cut << " " << shape.stretches;
      EXPECT_TRUE(read.records.empty());
    }
  }
}
#endif

// Collects the records and, in the stretch that begins the file, has the file rewritten as
// it comes to its tenth record: another program writing while the pass reads.
struct RewrittenWhileCollecting {
  testing::RecordCollector collected;
  const std::function<void()>* rewrite = nullptr;  // null but in the first stretch
  void begin_record(std::string_view dirpath) {
    collected.begin_record(dirpath);
    if (rewrite != nullptr && collected.records.size() == 10) (*rewrite)();
  }
  void folder_names_end() { collected.folder_names_end(); }
  void name(std::string_view name, bool ascii) { collected.name(name, ascii); }
  std::size_t later_name() { return collected.later_name(); }
  void settle(std::size_t token, std::string_view name) { collected.settle(token, name); }
};

// Another program rewrites the index in place, front to back and to the same size, while a
// pass reads it: the bytes read before and after are of two versions, which together make a
// sound stream. The pass never takes such a mix: it reads the file once more as it then
// stands, and when the file changes during that read too, it is no index. The writer's
// times are set apart by hand, since two writes within one tick of the system's clock may
// leave the same time.
TEST(IndexFile, FileRewrittenWhileReadIsNeverAMix) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  const auto version_of = [](char letter) {
    std::vector<DirectoryRecord> records;
    for (int i = 0; i < 40000; ++i) {
      records.push_back({"C:/f" + std::to_string(100000 + i), {}, {letter + std::to_string(i)}});
    }
    return records;
  };
  const std::vector<DirectoryRecord> versions[] = {version_of('a'), version_of('b')};
  const std::string streams[] = {encode_index(versions[0]), encode_index(versions[1])};
  ASSERT_EQ(streams[0].size(), streams[1].size());
  ASSERT_GT(streams[0].size(), std::size_t{1} << 20);
  const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1000);
  int written = 0;  // the version last written
  int rewrites_left = 0;
  const std::function<void()> rewrite = [&] {
    if (rewrites_left == 0) return;
    --rewrites_left;
    written = 1 - written;
    std::fstream in_place(file, std::ios::in | std::ios::out | std::ios::binary);
    in_place.write(streams[written].data(), static_cast<std::streamsize>(streams[written].size()));
    in_place.close();
    fs::last_write_time(file, then + std::chrono::hours(rewrites_left + 1));
  };
  const auto make = [&rewrite](bool first) {
    return RewrittenWhileCollecting{{}, first ? &rewrite : nullptr};
  };
  for (const PassShape shape :
       {PassShape{.stretches = 1}, PassShape{.stretches = 6}, PassShape{.general_only = true}}) {
    for (const int rewrites : {1, 2}) {
      put_content(file, streams[0]);
      fs::last_write_time(file, then);
      written = 0;
      rewrites_left = rewrites;
      auto seen = read_index_pass<RewrittenWhileCollecting>(file, make, shape);
      std::vector<DirectoryRecord> records;
      for (RewrittenWhileCollecting& part : seen.visitors) {
        for (DirectoryRecord& record : part.collected.records) records.push_back(std::move(record));
      }
      if (rewrites == 1) {
        EXPECT_EQ(seen.fault, IndexFault::none) << shape.stretches;
        EXPECT_EQ(testing::tuples(records), testing::tuples(versions[1])) << shape.stretches;
      } else {
        EXPECT_EQ(seen.fault, IndexFault::changed_while_read) << shape.stretches;
        EXPECT_TRUE(records.empty()) << shape.stretches;
      }
    }
  }
}

TEST(IndexFile, FailedWriteKeepsTheFormerFileAndLeavesNothingBehind) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  put_content(file, "former");

  EXPECT_FALSE(write_index(sample, folder.path / "no such folder" / "x.pkl"));

  // The disk fills part-way: writes past a size limit fail (the signal is turned off so that
  // the write reports the error instead).
  std::vector<DirectoryRecord> large = {{"C:/", {}, {}}};
  for (int i = 0; i < 2000; ++i) large[0].filenames.push_back("file " + std::to_string(i));
  if (!testing::full_disk_available) GTEST_SKIP() << "no disk fills up on request here";
  bool written = false;
  {
    testing::FullDisk full(4096);
    written = write_index(large, file);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(content_of(file), "former");
  EXPECT_EQ(entries_of(folder.path), std::vector<std::string>{std::string(index_file_name)});
}

#if !defined(_WIN32) && !defined(CHAZHAO_NO_ADDRESS_LIMIT)
// Under an address-space limit in a child (plain builds only, see support/address_limit.h).
TEST(IndexFile, WriteThatRunsOutOfMemoryThrowsAndKeepsTheFormerFile) {
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  put_content(file, "former");
  // About 4 MB of stream, which passes through a buffer of 1 MiB on its way to the file.
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}};
  for (int i = 0; i < 100'000; ++i) {
    records[0].filenames.push_back("file number " + std::to_string(i) + " of many.txt");
  }
  const PackedRecords packed = pack(records);
  const int status = testing::run_in_child([&] {
    if (!testing::limit_address_space_to_room(rlim_t{1} << 20)) ::_exit(testing::child_cannot_run);
    // Whatever the limit leaves is taken, in ever smaller blocks; then 64 KiB of it is given
    // back, room for the file's name but not for the buffer.
    struct Held {
      Held* next;
    };
    Held* held = nullptr;
    for (const std::size_t size :
         {std::size_t{1} << 20, std::size_t{64} << 10, std::size_t{4} << 10, std::size_t{64}}) {
      while (void* block = std::malloc(size)) held = new (block) Held{held};
    }
    const auto give_back = [&held] {
      Held* next = held->next;
      std::free(held);
      held = next;
    };
    for (int i = 0; i < 1024 && held != nullptr; ++i) give_back();
    bool ran_out = false;
    try {
      write_index(packed, file);
    } catch (const std::bad_alloc&) {
      ran_out = true;
    }
    while (held != nullptr) give_back();
    return ran_out && content_of(file) == "former" &&
           entries_of(folder.path) == std::vector<std::string>{std::string(index_file_name)};
  });
  if (status == testing::child_cannot_run) GTEST_SKIP() << "cannot limit memory here";
  EXPECT_EQ(status, 0);
}
#endif

TEST(IndexFile, WriteIntoReadOnlyFolderFailsAndKeepsTheFormerFile) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only attribute on a folder does not stop writes into it";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
#endif
  ScratchFolder folder;
  const fs::path file = folder.path / testing::native_path(index_file_name);
  put_content(file, "former");
  fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(write_index(sample, file));
  EXPECT_EQ(content_of(file), "former");
}

}  // namespace
}  // namespace chazhao
