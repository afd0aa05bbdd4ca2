#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "index/index_file.h"
#include "index/root_tally.h"
#include "index_bytes.h"
#include "support/address_limit.h"
#ifndef _WIN32
#include "support/child_process.h"
#endif

namespace chazhao {
namespace {

using testing::as_vector;
using testing::bytes;
using testing::short_text;
using testing::stored_empty_list;
using testing::tuples;
using testing::version;

std::vector<DirectoryRecord> generated_tree(unsigned seed, int folders) {
  std::mt19937 random(seed);
  const std::vector<std::string> pieces = {"a",
                                           "b",
                                           "é",
                                           "ÿ",
                                           "Ā",
                                           "文件",
                                           "报告.docx",
                                           "x.txt",
                                           "\xED\xB2\x80",
                                           "\xF0\x9F\x98\x80",
                                           "Program Files",
                                           "(x86)",
                                           " ",
                                           ".",
                                           "data"};
  const auto name = [&] {
    std::string n;
    const int parts = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < parts; ++i) n += pieces[random() % pieces.size()];
    return n;
  };
  std::vector<DirectoryRecord> records;
  for (int f = 0; f < folders; ++f) {
    DirectoryRecord& r = records.emplace_back();
    r.dirpath = f == 0 ? "C:/" : "C:/" + name() + "\\" + std::to_string(f);
    const int dirs = static_cast<int>(random() % 4);
    for (int i = 0; i < dirs; ++i) r.dirnames.push_back(name());
    // Now and then a folder with more names than one run holds.
    const int files = random() % 10 == 0 ? 1000 + static_cast<int>(random() % 1500)
                                         : static_cast<int>(random() % 6);
    for (int i = 0; i < files; ++i) r.filenames.push_back(name());
  }
  sort_records(records);
  return records;
}

std::vector<std::vector<DirectoryRecord>> edge_case_indexes() {
  std::vector<DirectoryRecord> wide = {{"C:/", {}, {}}};
  for (int i = 0; i < 3000; ++i) wide[0].filenames.push_back(i % 3 ? "n" + std::to_string(i) : "a");
  return {
      {},
      {{"C:/", {}, {"a.txt", "b"}}},
      {{"C:/", {"a", "Ā", "文", "ab"}, {}}, {"C:/a", {}, {"ab", "文", "Ā", "a"}}},
      wide,
      {{"C:/", {}, {std::string(65535, 'x'), std::string(65536, 'y'), "a"}}},
      {{"C:/" + std::string(70000, 'p'), {"a"}, {"a"}}},
      {{"C:/",
        {},
        {"a\xED\xA0\x80"
         "b",
         "\xED\xBF\xBF"}}},
  };
}

TEST(IndexReader, WrittenIndexesReadBackUnchanged) {
  auto cases = edge_case_indexes();
  cases.push_back(generated_tree(1, 40));
  cases.push_back(generated_tree(2, 400));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto loaded = parse_index((encode_index(cases[i])));
    ASSERT_TRUE(loaded.has_value()) << "case " << i;
    EXPECT_EQ(tuples(*loaded), tuples(cases[i])) << "case " << i;
  }
}

TEST(IndexReader, BytesAfterTheStopByteAreIgnored) {
  const std::vector<DirectoryRecord> records = {{"C:/", {}, {"a.txt", "b"}}};
  const auto loaded = parse_index((encode_index(records) + bytes({0x00, 0xFF, 0x8C})));
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(tuples(*loaded), tuples(records));
}

// A list fetched from the memo is the same list, so two records fetching one list would share
// it: no writer makes that, and one list named by many records would multiply the work of
// every search (a small file of such records took minutes per search). Such a stream is no
// index, nor is one whose record stands twice in the index list.
TEST(IndexReader, ListUsedInTwoPlacesIsRefused) {
  const std::string stream = version + stored_empty_list + bytes({0x28}) +  // 0
                             short_text("C:/") + stored_empty_list + stored_empty_list +
                             bytes({0x87, 0x94}) +  // 1-4
                             short_text("C:/a") + bytes({0x68, 2, 0x68, 3}) + short_text("z") +
                             bytes({0x61}) + bytes({0x87, 0x94, 0x65, 0x2E});
  EXPECT_FALSE(parse_index((stream)).has_value());
  EXPECT_EQ(fault_of(stream), IndexFault::list_in_two_places);

  // One list as both lists of one record.
  const std::string same_list_twice = version + stored_empty_list + short_text("C:/") +
                                      stored_empty_list + bytes({0x68, 2, 0x87, 0x94, 0x61, 0x2E});
  EXPECT_FALSE(parse_index((same_list_twice)).has_value());
  EXPECT_EQ(fault_of(same_list_twice), IndexFault::list_in_two_places);

  // One record appended twice.
  const std::string record_twice = version + stored_empty_list + bytes({0x28}) + short_text("C:/") +
                                   stored_empty_list + stored_empty_list +
                                   bytes({0x87, 0x94, 0x68, 4, 0x65, 0x2E});
  EXPECT_FALSE(parse_index((record_twice)).has_value());
  EXPECT_EQ(fault_of(record_twice), IndexFault::list_in_two_places);

  // The same names in two fresh lists are fine: only the list itself may not be shared.
  const std::string names_fetched =
      version + stored_empty_list + bytes({0x28}) + short_text("C:/") + stored_empty_list +
      stored_empty_list + short_text("z") + bytes({0x61, 0x87, 0x94}) + short_text("C:/a") +
      stored_empty_list + stored_empty_list + bytes({0x68, 4, 0x61, 0x87, 0x94, 0x65, 0x2E});
  const auto loaded = parse_index((names_fetched));
  ASSERT_TRUE(loaded.has_value());
  using testing::RecordTuple;
  const std::vector<RecordTuple> expected = {{"C:/", {}, {"z"}}, {"C:/a", {}, {"z"}}};
  EXPECT_EQ(tuples(*loaded), expected);
}

// A valid one-record stream with the given bytes standing for its one file name.
std::string with_name(const std::string& name_codes) {
  return version + stored_empty_list + short_text("C:/") + stored_empty_list + stored_empty_list +
         name_codes + bytes({0x61, 0x87, 0x94, 0x61, 0x2E});
}

TEST(IndexReader, MalformedStreamsAreRejectedWhole) {
  ASSERT_TRUE(parse_index((with_name(short_text("b")))).has_value());
  // Each row with the rule its stream breaks first: a refusal for the wrong reason would
  // mean the reader stopped somewhere else than at the fault the row is about.
  struct Case {
    const char* what;
    std::string stream;
    IndexFault fault;
  };
  const Case cases[] = {
      {"empty file", "", IndexFault::wrong_version},
      {"version cut short", bytes({0x80}), IndexFault::wrong_version},
      {"other version", bytes({0x80, 0x03, 0x5D, 0x94, 0x2E}), IndexFault::wrong_version},
      {"no version", bytes({0x5D, 0x94, 0x2E}), IndexFault::wrong_version},
      {"unknown code", version + bytes({0x5D, 0x94, 0x4E, 0x2E}), IndexFault::unknown_code},
      {"version code inside", version + bytes({0x5D, 0x94, 0x80, 0x04, 0x2E}),
       IndexFault::unknown_code},
      {"short text past the end", with_name(bytes({0x8C, 0x40, 'b'})), IndexFault::past_the_end},
      {"text past the end", version + bytes({0x58, 0xFF, 0xFF, 0xFF, 0xFF, 'b', 0x2E}),
       IndexFault::past_the_end},
      {"long text length wraps",
       version + bytes({0x8D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'b', 0x2E}),
       IndexFault::past_the_end},
      {"text length cut short", version + bytes({0x58, 0x01, 0x00}), IndexFault::past_the_end},
      {"frame past the end",
       version + bytes({0x95, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5D, 0x94, 0x2E}),
       IndexFault::past_the_end},
      {"frame header cut short", version + bytes({0x95, 0x03, 0x00}), IndexFault::past_the_end},
      {"overlong form", with_name(bytes({0x8C, 2, 0xC0, 0xAF, 0x94})),
       IndexFault::not_extended_utf8},
      {"stray continuation byte", with_name(bytes({0x8C, 2, 'b', 0x80, 0x94})),
       IndexFault::not_extended_utf8},
      {"sequence cut short", with_name(bytes({0x8C, 2, 0xE6, 0x96, 0x94})),
       IndexFault::not_extended_utf8},
      {"above U+10FFFF", with_name(bytes({0x8C, 4, 0xF4, 0x90, 0x80, 0x80, 0x94})),
       IndexFault::not_extended_utf8},
      {"memo fetch never stored", with_name(bytes({0x68, 4})), IndexFault::fetch_never_stored},
      {"long memo fetch never stored", with_name(bytes({0x6A, 0x00, 0x01, 0x00, 0x00})),
       IndexFault::fetch_never_stored},
      {"memo store on empty stack", version + bytes({0x94, 0x5D, 0x2E}),
       IndexFault::too_few_values},
      {"append one without a list", version + bytes({0x5D, 0x94, 0x61, 0x2E}),
       IndexFault::too_few_values},
      {"append one to a text", version + short_text("a") + short_text("b") + bytes({0x61, 0x2E}),
       IndexFault::append_to_non_list},
      {"append one across a mark",
       version + stored_empty_list + bytes({0x28}) + short_text("a") + bytes({0x61, 0x65, 0x2E}),
       IndexFault::too_few_values},
      {"append many without a mark",
       version + stored_empty_list + short_text("a") + bytes({0x65, 0x2E}),
       IndexFault::no_open_mark},
      {"append many with nothing below",
       version + bytes({0x28}) + short_text("a") + bytes({0x65, 0x2E}), IndexFault::too_few_values},
      {"append many to a text",
       version + short_text("a") + bytes({0x28}) + short_text("b") + bytes({0x65, 0x2E}),
       IndexFault::append_to_non_list},
      // The index list makes the third value: the record is all that is left at the stop.
      {"triple of two values",
       version + stored_empty_list + short_text("C:/") + stored_empty_list + bytes({0x87, 0x2E}),
       IndexFault::not_one_list_at_stop},
      {"triple of two values alone",
       version + short_text("C:/") + stored_empty_list + bytes({0x87, 0x2E}),
       IndexFault::too_few_values},
      {"triple across a mark",
       version + short_text("C:/") + bytes({0x28}) + stored_empty_list + stored_empty_list +
           bytes({0x87, 0x65, 0x2E}),
       IndexFault::too_few_values},
      {"no stop byte", with_name(short_text("b")).substr(0, with_name(short_text("b")).size() - 1),
       IndexFault::no_stop_code},
      {"nothing left at the stop", version + bytes({0x2E}), IndexFault::not_one_list_at_stop},
      {"two values left", version + stored_empty_list + stored_empty_list + bytes({0x2E}),
       IndexFault::not_one_list_at_stop},
      {"mark left open", version + stored_empty_list + bytes({0x28, 0x2E}),
       IndexFault::mark_open_at_stop},
      {"final value a text", version + short_text("C:/") + bytes({0x2E}),
       IndexFault::not_one_list_at_stop},
      {"index holding a text",
       version + stored_empty_list + short_text("C:/") + bytes({0x61, 0x2E}),
       IndexFault::not_a_list_of_records},
      {"record path a list",
       version + stored_empty_list + stored_empty_list + stored_empty_list + stored_empty_list +
           bytes({0x87, 0x94, 0x61, 0x2E}),
       IndexFault::unusable_list_or_mark},
      {"name list holding a list", with_name(stored_empty_list), IndexFault::unusable_list_or_mark},
      {"names not a list",
       version + stored_empty_list + short_text("C:/") + short_text("a") + stored_empty_list +
           bytes({0x87, 0x94, 0x61, 0x2E}),
       IndexFault::not_a_list_of_records},
      {"index appended to itself", version + stored_empty_list + bytes({0x68, 0, 0x61, 0x2E}),
       IndexFault::unusable_list_or_mark},
      {"name list appended to itself",
       version + stored_empty_list + short_text("C:/") + stored_empty_list +
           bytes({0x68, 2, 0x61}) + stored_empty_list + bytes({0x87, 0x94, 0x61, 0x2E}),
       IndexFault::unusable_list_or_mark},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse_index(c.stream).has_value()) << c.what;
    EXPECT_EQ(fault_of(c.stream), c.fault) << c.what;
    EXPECT_EQ(fault_of(c.stream, {.stretches = 3}), c.fault) << c.what;
  }
}

// Streams that no index can come from, however long, are refused where that shows, having
// read about as much: their lists and marks fill no table up to the end of the file.
TEST(IndexReader, ListsAndMarksNoIndexCanUseAreRefusedWhereTheyStand) {
  const std::size_t size = std::size_t{16} << 20;
  const auto repeated = [size](const std::string& front, const std::string& piece) {
    std::string stream = version + front;
    while (stream.size() < size) stream += piece;
    return stream + bytes({0x2E});
  };
  const std::pair<const char*, std::string> cases[] = {
      {"empty lists", repeated("", bytes({0x5D}))},
      {"stored empty lists", repeated("", stored_empty_list)},
      {"lists appended to the index list", repeated(stored_empty_list, bytes({0x5D, 0x61}))},
      {"lists appended many at a time",
       repeated(stored_empty_list, bytes({0x28, 0x5D, 0x5D, 0x65}))},
      {"marks", repeated(stored_empty_list, bytes({0x28}))},
  };
  for (const auto& [what, stream] : cases) {
    for (const PassShape shape : {PassShape{.general_only = true}, PassShape{.stretches = 8}}) {
      const testing::PassRecords read = testing::read_records_of_bytes(stream, shape);
      EXPECT_EQ(read.fault, IndexFault::unusable_list_or_mark) << what;
      EXPECT_LT(read.bytes_read, size / 8) << what << ", " << shape.stretches << " stretches";
    }
  }
  // What an index uses: three lists on the stack and two marks open, while the last name
  // list is filled.
  EXPECT_EQ(fault_of(version + stored_empty_list + bytes({0x28}) + short_text("C:/") +
                     stored_empty_list + stored_empty_list + bytes({0x28}) + short_text("a") +
                     bytes({0x65, 0x87, 0x94, 0x65, 0x2E})),
            IndexFault::none);
}

#if !defined(_WIN32) && !defined(CHAZHAO_NO_ADDRESS_LIMIT)
// Under an address-space limit in a child (plain builds only, see support/address_limit.h):
// runs that append nothing take no room, so an index of nothing but empty runs is read in
// little more than its own bytes.
TEST(IndexReader, EmptyRunsTakeNoRoom) {
  const std::size_t size = std::size_t{32} << 20;
  std::string stream = version + stored_empty_list;
  while (stream.size() < size) stream += bytes({0x28, 0x65});
  stream += bytes({0x2E});
  const int status = testing::run_in_child([&] {
    if (!testing::limit_address_space_to_room(rlim_t{200} << 20))
      ::_exit(testing::child_cannot_run);
    try {
      const std::vector<std::string> drives = {"C:/"};
      const auto pass = read_index_pass_of_bytes<RootCounter>(
          stream, [&drives](bool) { return RootCounter{RootTally(drives)}; },
          {.general_only = true});
      return pass.fault == IndexFault::none && pass.visitors.size() == 1;
    } catch (const std::bad_alloc&) {
      return false;
    }
  });
  if (status == testing::child_cannot_run) GTEST_SKIP() << "cannot limit memory here";
  EXPECT_EQ(status, 0);
}
#endif

TEST(IndexReader, EveryTruncationOfAValidStreamIsRejected) {
  const std::string stream = encode_index(
      std::vector<DirectoryRecord>{{"C:/", {"a", "文"}, {"a.txt", "b"}}, {"C:/a", {}, {"a", "b"}}});
  ASSERT_TRUE(parse_index((stream)).has_value());
  for (std::size_t length = 0; length < stream.size(); ++length) {
    EXPECT_FALSE(parse_index((stream.substr(0, length))).has_value()) << length;
  }
}

std::string hex(const std::string& stream) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : stream) {
    text += digits[static_cast<unsigned char>(c) >> 4];
    text += digits[static_cast<unsigned char>(c) & 15];
    text += ' ';
  }
  return text;
}

// What the pass makes of a stream cut into `stretches` (read by the stretches' readers where
// they make up the stream), and what the general reader alone makes of it.
struct BothReaders {
  testing::PassRecords stretched;
  testing::PassRecords general;
};

BothReaders read_with_both(const std::string& stream, std::size_t stretches = 1) {
  return {testing::read_records_of_bytes(stream, {.stretches = stretches}),
          testing::read_records_of_bytes(stream, {.general_only = true})};
}

// The stretches' readers settle no verdict of their own: the same verdict and records as the
// general reader, for any cut.
void expect_same_as_general(const BothReaders& seen, const std::string& what) {
  EXPECT_EQ(seen.stretched.fault, seen.general.fault) << what;
  EXPECT_EQ(tuples(seen.stretched), tuples(seen.general)) << what;
}

// An index whose one-character names first occur past memo number 255, so that their
// repeats are written as long memo fetches.
std::vector<DirectoryRecord> late_single_characters() {
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}, {"C:/b", {}, {}}};
  for (int i = 0; i < 300; ++i) records[0].filenames.push_back("name" + std::to_string(i));
  for (const char* one : {"a", "b", "\xC3\xA9", "\xC3\xBF"}) {
    records[0].filenames.push_back(one);
    records[1].dirnames.push_back(one);
    records[1].filenames.push_back(one);
  }
  return records;
}

// The stretches take exactly the writer's streams: every one of them, so that speed never
// quietly falls back, with the same records as the general reader.
TEST(IndexReaders, StretchesTakeEveryWrittenStream) {
  auto cases = edge_case_indexes();
  cases.push_back(generated_tree(1, 40));
  cases.push_back(generated_tree(2, 400));
  cases.push_back(late_single_characters());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string stream = encode_index(cases[i]);
    for (const std::size_t stretches : {1, 2, 5}) {
      const BothReaders seen = read_with_both(stream, stretches);
      ASSERT_EQ(seen.stretched.fault, IndexFault::none) << "case " << i;
      EXPECT_FALSE(seen.stretched.by_general_reader) << "case " << i;
      ASSERT_EQ(seen.general.fault, IndexFault::none) << "case " << i;
      EXPECT_EQ(tuples(seen.stretched), tuples(cases[i])) << "case " << i;
      EXPECT_EQ(tuples(seen.general), tuples(cases[i])) << "case " << i;
    }
  }
  // "a" took memo number 304: its repeats are long memo fetches.
  EXPECT_NE(encode_index(late_single_characters()).find(bytes({0x6A, 0x30, 0x01, 0x00, 0x00})),
            std::string::npos);
}

// Whatever the stretches take, the general reader takes too and reads the same: over every
// truncation and every one-byte change of a written stream, and over valid streams of other
// layouts, which the stretches may take or leave.
TEST(IndexReaders, StretchesNeverDisagreeWithTheGeneralOneOnDamagedStreams) {
  const std::string written = encode_index(std::vector<DirectoryRecord>{
      {"C:/", {"a", "文"}, {"a.txt", "b"}}, {"C:/a", {}, {"a", "b", "c"}}});
  std::vector<std::string> streams;
  for (std::size_t length = 0; length <= written.size(); ++length)
    streams.push_back(written.substr(0, length));
  const unsigned char replacements[] = {0x00, 0x28, 0x2E, 0x58, 0x5D, 0x61, 0x65, 0x68,
                                        0x6A, 0x80, 0x87, 0x8C, 0x8D, 0x94, 0x95, 0xFF};
  for (std::size_t at = 0; at < written.size(); ++at) {
    for (const unsigned char byte : replacements) {
      std::string changed = written;
      changed[at] = static_cast<char>(byte);
      streams.push_back(changed);
    }
  }
  const std::string record = short_text("C:/") + stored_empty_list + stored_empty_list;
  streams.push_back(version + stored_empty_list + bytes({0x28, 0x65, 0x28}) + record +
                    bytes({0x87, 0x65}) + record + bytes({0x87, 0x61, 0x2E}));  // runs and appends
  streams.push_back(version + bytes({0x5D}) + record + bytes({0x87, 0x61, 0x2E}));  // no stores
  streams.push_back(version + stored_empty_list + bytes({0x95, 1, 0, 0, 0, 0, 0, 0, 0}) +
                    short_text("C:/") + bytes({0x95, 0, 0, 0, 0, 0, 0, 0, 0, 0x94, 0x94}) +
                    stored_empty_list + stored_empty_list + bytes({0x87, 0x94, 0x61, 0x2E}));
  streams.push_back(version + stored_empty_list + short_text("C:/") + bytes({0x94}) +
                    stored_empty_list + bytes({0x68, 1, 0x61}) + stored_empty_list +
                    bytes({0x87, 0x94, 0x61, 0x2E}));  // a path fetched as a name
  int taken_fast = 0;
  for (const std::string& stream : streams) {
    for (const std::size_t stretches : {1, 3}) {
      const BothReaders seen = read_with_both(stream, stretches);
      expect_same_as_general(seen, hex(stream));
      taken_fast += seen.stretched.fault == IndexFault::none && !seen.stretched.by_general_reader;
    }
  }
  EXPECT_GT(taken_fast, 8);
}

// A large index (past the sizes the byte sweeps reach) is refused for a text that is not
// extended UTF-8 wherever it stands, and read whole when every text is sound.
TEST(IndexReaders, LargeIndexIsRefusedForABadTextAnywhere) {
  std::vector<DirectoryRecord> records = {{"C:/", {"目录"}, {}}};
  for (int i = 0; i < 400'000; ++i) {
    if (i % 100 == 0) records.push_back({"C:/目录\\" + std::to_string(i / 100), {}, {}});
    records.back().filenames.push_back("名字" + std::to_string(i) + ".txt");
  }
  sort_records(records);
  const std::string written = encode_index(records);
  ASSERT_GT(written.size(), std::size_t{5} << 20);

  const BothReaders sound = read_with_both(written, 8);
  ASSERT_EQ(sound.stretched.fault, IndexFault::none);
  EXPECT_FALSE(sound.stretched.by_general_reader);
  EXPECT_EQ(sound.stretched.stretches_joined, 8u);
  EXPECT_EQ(tuples(sound.stretched), tuples(records));

  const std::size_t path_at = written.find("C:/目录");
  for (const std::size_t at : {path_at + 4, written.find("名字0.txt") + 1,
                               written.find("名字200000.txt") + 2, written.rfind("名字") + 1}) {
    ASSERT_LT(at, written.size());
    std::string changed = written;
    changed[at] = 'A';  // a lead byte of 名 or 目 without its continuation bytes
    const BothReaders seen = read_with_both(changed, 8);
    EXPECT_EQ(seen.stretched.fault, IndexFault::not_extended_utf8) << "at " << at;
    EXPECT_EQ(seen.general.fault, IndexFault::not_extended_utf8) << "at " << at;
    EXPECT_FALSE(parse_index(changed).has_value()) << "at " << at;
  }
}

// An index of many records in runs, over several frames, whose one-character names first
// occur all through it, so that a reader starting in the middle meets fetches of names
// stored before it (short and long fetch codes) and of names stored after it began.
std::vector<DirectoryRecord> spread_single_characters(int folders) {
  std::vector<DirectoryRecord> records;
  const std::vector<std::string> singles = {"a", "b", "c", "\xC3\xA9", "\xC3\xBF", "z"};
  for (int f = 0; f < folders; ++f) {
    DirectoryRecord& r = records.emplace_back();
    r.dirpath = "C:/folder" + std::to_string(f);
    r.dirnames.push_back(singles[static_cast<std::size_t>(f) % (1 + f * 6 / folders)]);
    for (int i = 0; i < f % 9; ++i) r.filenames.push_back("file" + std::to_string(i) + ".txt");
    if (f % 7 == 0)
      r.filenames.push_back(singles[static_cast<std::size_t>(f / 7) % singles.size()]);
  }
  sort_records(records);
  return records;
}

// Records each appended on its own (no runs), in frames: a layout the writer makes only for
// an index of one record, which the fast reader takes all the same. Record i is the path and
// the name codes that `record` gives for it (by default two stored names), in its filenames;
// it takes memo numbers 1 + 6i (its path) to 6 + 6i when its names are two stored texts.
std::string records_appended_one_by_one(
    int count, const std::function<std::pair<std::string, std::string>(int)>& record = {}) {
  std::string stream = version;
  std::string frame = stored_empty_list;
  for (int i = 0; i < count; ++i) {
    auto [path, names] = record ? record(i) : std::pair<std::string, std::string>{};
    if (path.empty()) path = "C:/p" + std::to_string(i);
    if (names.empty()) names = short_text("n" + std::to_string(i)) + short_text("m");
    frame += short_text(path) + stored_empty_list + stored_empty_list + bytes({0x28}) + names +
             bytes({0x65, 0x87, 0x94, 0x61});
    if (frame.size() > 60000) {
      stream += testing::framed(frame);
      frame.clear();
    }
  }
  return stream + testing::framed(frame + bytes({0x2E}));
}

std::string long_fetch(std::uint64_t memo_number) {
  return bytes({0x6A}) + testing::little_endian(memo_number, 4);
}

// The stretches a file is cut into for a pass, and the records they join to: the same as the
// general reader's wherever the cuts fall; and the later stretches' work is used, not
// quietly dropped.
TEST(IndexReaders, StretchesCutAnywhereGiveTheSameRecords) {
  const std::vector<std::string> streams = {encode_index(spread_single_characters(3000)),
                                            encode_index(generated_tree(3, 600)),
                                            records_appended_one_by_one(8000)};
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const std::string& stream = streams[s];
    ASSERT_GT(stream.size(), std::size_t{3} * 65536) << "stream " << s;
    const testing::PassRecords general =
        testing::read_records_of_bytes(stream, {.general_only = true});
    ASSERT_EQ(general.fault, IndexFault::none) << "stream " << s;
    int joined = 0;
    for (std::size_t stretches = 2; stretches < 40; stretches += 3) {
      const testing::PassRecords cut =
          testing::read_records_of_bytes(stream, {.stretches = stretches});
      ASSERT_EQ(cut.fault, IndexFault::none) << "stream " << s << " in " << stretches;
      EXPECT_FALSE(cut.by_general_reader) << "stream " << s << " in " << stretches;
      EXPECT_EQ(tuples(cut), tuples(general)) << "stream " << s << " in " << stretches;
      joined += cut.stretches_joined > stretches / 2 ? 1 : 0;
    }
    EXPECT_GT(joined, 10) << "stream " << s;
  }
}

// Around where the stretches begin and in the parts they read, every one-byte change gets the
// general reader's verdict and records.
TEST(IndexReaders, StretchesNeverDisagreeWithTheGeneralReader) {
  const std::string written = encode_index(spread_single_characters(1400));
  ASSERT_GT(written.size(), std::size_t{65536} + 30000);
  constexpr std::size_t stretches = 4;
  const std::size_t per_stretch = (written.size() + stretches - 1) / stretches;
  std::vector<std::size_t> places;
  for (std::size_t s = 1; s < stretches; ++s) {
    // The record end where that stretch begins, and the bytes around it.
    const std::size_t meeting = written.find(bytes({0x87, 0x94}), s * per_stretch) + 2;
    for (std::size_t at = meeting - 30; at < meeting + 60; ++at) places.push_back(at);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) places.push_back(random() % written.size());
  // Fetches, where a wrong memo number tells.
  for (std::size_t at = written.find('\x68', per_stretch);
       at != std::string::npos && places.size() < 500; at = written.find('\x68', at + 1))
    places.push_back(at + 1);
  ASSERT_FALSE(read_with_both(written, stretches).stretched.by_general_reader);
  const unsigned char replacements[] = {0x00, 0x01, 0x28, 0x61, 0x65, 0x68, 0x87, 0x94, 0xFF};
  int refused = 0;
  for (const std::size_t at : places) {
    for (const unsigned char byte : replacements) {
      std::string changed = written;
      changed[at] = static_cast<char>(byte);
      const BothReaders seen = read_with_both(changed, stretches);
      expect_same_as_general(seen, "byte " + std::to_string(byte) + " at " + std::to_string(at));
      if (::testing::Test::HasFailure()) return;
      refused += seen.general.fault == IndexFault::none ? 0 : 1;
    }
  }
  EXPECT_GT(refused, 100);
}

// Fetches a later stretch can only settle once the ones before are read: of a text stored
// before it began (taken, as the general reader takes it), and of a text not stored yet when
// the fetch comes (refused, as the general reader refuses it).
TEST(IndexReaders, LaterStretchesSettleFetchesAsTheGeneralReaderDoes) {
  constexpr int count = 8000;
  const auto first_memo_of = [](int record) { return std::uint64_t{1} + 6 * record; };
  const std::string fetched_from_before = records_appended_one_by_one(count, [&](int i) {
    if (i == count / 4) return std::pair<std::string, std::string>{"", short_text("q")};
    if (i == count * 3 / 4) {
      return std::pair<std::string, std::string>{
          "", short_text("n") + short_text("m") + long_fetch(first_memo_of(count / 4) + 3)};
    }
    return std::pair<std::string, std::string>{};
  });
  const BothReaders taken = read_with_both(fetched_from_before, 4);
  ASSERT_EQ(taken.stretched.fault, IndexFault::none);
  EXPECT_FALSE(taken.stretched.by_general_reader);
  expect_same_as_general(taken, "fetched from before");
  EXPECT_EQ(taken.stretched.records[count * 3 / 4].filenames,
            (std::vector<std::string>{"n", "m", "q"}));

  const std::string fetched_too_soon = records_appended_one_by_one(count, [&](int i) {
    if (i != count * 3 / 4) return std::pair<std::string, std::string>{};
    // The "m" of the next record is stored at its number + 4.
    return std::pair<std::string, std::string>{
        "", short_text("n") + short_text("m") + long_fetch(first_memo_of(i + 1) + 4)};
  });
  const BothReaders refused = read_with_both(fetched_too_soon, 4);
  EXPECT_EQ(refused.stretched.fault, IndexFault::fetch_never_stored);
  expect_same_as_general(refused, "fetched too soon");
}

// A text stored once and fetched again and again is read as often as it is fetched: the texts
// fetched may hold no more bytes than the whole file, so that no file makes a search cost more
// than a small multiple of its size. The writer fetches only names of one character.
TEST(IndexReaders, FetchesMayNotOutgrowTheFile) {
  const auto fetched_times = [](std::size_t text_bytes, int times) {
    std::string names = bytes({0x58}) + testing::little_endian(text_bytes, 4) +
                        std::string(text_bytes, 'x') + bytes({0x94});
    for (int i = 0; i < times; ++i) names += long_fetch(4);
    return version + stored_empty_list + short_text("C:/") + stored_empty_list + stored_empty_list +
           bytes({0x28}) + names + bytes({0x65, 0x87, 0x94, 0x61, 0x2E});
  };
  // The texts of the file again, at most: read.
  const std::string fine = fetched_times(1000, 1);
  EXPECT_EQ(fault_of(fine), IndexFault::none);
  EXPECT_EQ(parse_index(fine)->at(0).filenames.size(), 2u);
  // A megabyte fetched two hundred thousand times.
  const std::string amplified = fetched_times(std::size_t{1} << 20, 200'000);
  EXPECT_EQ(fault_of(amplified), IndexFault::fetches_outgrow_file);
  EXPECT_EQ(fault_of(amplified, {.stretches = 4}), IndexFault::fetches_outgrow_file);
  // Just past the file's size.
  const std::string text_of_100 = fetched_times(100, 0);
  const int times = static_cast<int>(text_of_100.size() / 100) + 2;
  EXPECT_EQ(fault_of(fetched_times(100, times)), IndexFault::fetches_outgrow_file);
}

}  // namespace
}  // namespace chazhao

namespace chazhao {
namespace {

// A visitor that collects the records and counts what it was handed, in every stretch made.
struct CountingCollector {
  testing::RecordCollector collected;
  std::atomic<std::size_t>* handed;
  void begin_record(std::string_view dirpath) {
    ++*handed;
    collected.begin_record(dirpath);
  }
  void folder_names_end() { collected.folder_names_end(); }
  void name(std::string_view name, bool ascii) {
    ++*handed;
    collected.name(name, ascii);
  }
  std::size_t later_name() {
    ++*handed;
    return collected.later_name();
  }
  void settle(std::size_t token, std::string_view name) { collected.settle(token, name); }
};

// A path may end in the bytes of a record's end and of the next path's beginning: F1 87 94 8C
// is one character, 03 "C:/" a text of three bytes. A stretch that guesses its start there
// reads on in step with the stream, and no reader meets it. Whatever the guesses, each byte
// is read and each name handed over a few times at most, and the records are the general
// reader's.
TEST(IndexReaders, StretchesBegunInsidePathsReadOnlyTheirShare) {
  std::vector<DirectoryRecord> records;
  for (int i = 0; i < 12000; ++i) {
    records.push_back({"C:/" + std::string(200, 'p') + std::to_string(100000 + i) +
                           "\xF1\x87\x94\x8C\x03"
                           "C:/",
                       {},
                       {"n"}});
  }
  sort_records(records);
  const std::string stream = encode_index(records);
  ASSERT_GT(stream.size(), std::size_t{2} << 20);
  ASSERT_EQ(tuples(testing::read_records_of_bytes(stream, {.general_only = true})),
            tuples(records));
  const std::size_t handed_in_one_read = records.size() * 2;
  for (const std::size_t stretches : {2, 8, 64, 200}) {
    std::atomic<std::size_t> handed{0};
    auto pass = read_index_pass_of_bytes<CountingCollector>(stream,
                                                            [&handed](bool) {
                                                              return CountingCollector{{}, &handed};
                                                            },
                                                            {.stretches = stretches});
    ASSERT_EQ(pass.fault, IndexFault::none) << stretches;
    std::vector<DirectoryRecord> read;
    for (CountingCollector& part : pass.visitors) {
      for (DirectoryRecord& record : part.collected.records) read.push_back(std::move(record));
    }
    EXPECT_EQ(tuples(read), tuples(records)) << stretches;
    EXPECT_LE(pass.bytes_read, 4 * stream.size()) << stretches;
    EXPECT_LE(handed.load(), 3 * handed_in_one_read) << stretches;
  }
}

// An index whose one-character names (memo fetches after their first time) first occur all
// through it, so that every later thread fetches names stored before it began, by earlier
// threads, and by itself.
std::vector<DirectoryRecord> first_occurrences_all_through(int folders) {
  std::vector<std::string> singles;
  for (char c = 'a'; c <= 'z'; ++c) singles.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) singles.emplace_back(1, c);
  for (unsigned u = 0xC0; u <= 0xFF; ++u) {
    singles.push_back({static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))});
  }
  std::vector<DirectoryRecord> records;
  std::mt19937 random(5);
  for (int f = 0; f < folders; ++f) {
    DirectoryRecord& r = records.emplace_back();
    r.dirpath = "C:/folder" + std::to_string(100000 + f);
    const std::size_t newest = static_cast<std::size_t>(f) * singles.size() / folders;
    r.dirnames.push_back(singles[newest]);
    for (int i = 0; i < f % 5; ++i) r.filenames.push_back("file" + std::to_string(i) + ".txt");
    r.filenames.push_back(singles[random() % (newest + 1)]);
  }
  return records;
}

// However many stretches (some so short that several begin within one record), the records
// are the general reader's, the names fetched across stretches settled as it settles them;
// and every stretch's work is used.
TEST(IndexReaders, ManyStretchesFetchNamesStoredAllThrough) {
  const std::vector<std::string> streams = {encode_index(first_occurrences_all_through(30000)),
                                            records_appended_one_by_one(20000)};
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const std::string& stream = streams[s];
    ASSERT_GT(stream.size(), std::size_t{8} * 65536) << "stream " << s;
    const testing::PassRecords general =
        testing::read_records_of_bytes(stream, {.general_only = true});
    ASSERT_EQ(general.fault, IndexFault::none);
    for (const std::size_t stretches : {2, 3, 5, 8, 13, 64, 200}) {
      const testing::PassRecords cut =
          testing::read_records_of_bytes(stream, {.stretches = stretches});
      ASSERT_EQ(cut.fault, IndexFault::none) << "stream " << s << " in " << stretches;
      EXPECT_FALSE(cut.by_general_reader) << "stream " << s << " in " << stretches;
      EXPECT_EQ(tuples(cut), tuples(general)) << "stream " << s << " in " << stretches;
      if (stretches <= 13) {
        EXPECT_EQ(cut.stretches_joined, stretches) << "stream " << s << " in " << stretches;
      }
    }
  }
}

}  // namespace
}  // namespace chazhao
