#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "index/index_file.h"
#include "index/index_parsers.h"
#include "index_bytes.h"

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
    const auto loaded = parse_index(as_vector(encode_index(cases[i])));
    ASSERT_TRUE(loaded.has_value()) << "case " << i;
    EXPECT_EQ(tuples(*loaded), tuples(cases[i])) << "case " << i;
  }
}

TEST(IndexReader, TextsPointIntoTheLoadedBytes) {
  const auto loaded = parse_index(as_vector(encode_index(generated_tree(3, 50))));
  ASSERT_TRUE(loaded.has_value());
  const char* begin = loaded->bytes.data();
  const char* end = begin + loaded->bytes.size();
  const auto inside = [&](std::string_view text) {
    return text.data() >= begin && text.data() + text.size() <= end;
  };
  for (const auto& record : loaded->records()) {
    EXPECT_TRUE(inside(record.dirpath));
    for (auto name : record.dirnames) EXPECT_TRUE(inside(name));
    for (auto name : record.filenames) EXPECT_TRUE(inside(name));
  }
  // Moving the index keeps every view valid.
  const auto before = tuples(*loaded);
  LoadedIndex moved = std::move(*loaded);
  EXPECT_EQ(tuples(moved), before);
}

TEST(IndexReader, BytesAfterTheStopByteAreIgnored) {
  const std::vector<DirectoryRecord> records = {{"C:/", {}, {"a.txt", "b"}}};
  const auto loaded = parse_index(as_vector(encode_index(records) + bytes({0x00, 0xFF, 0x8C})));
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
  EXPECT_FALSE(parse_index(as_vector(stream)).has_value());
  EXPECT_EQ(parse_index_or_fault(file_bytes_of(as_vector(stream))).fault,
            IndexFault::list_in_two_places);

  // One list as both lists of one record.
  const std::string same_list_twice = version + stored_empty_list + short_text("C:/") +
                                      stored_empty_list + bytes({0x68, 2, 0x87, 0x94, 0x61, 0x2E});
  EXPECT_FALSE(parse_index(as_vector(same_list_twice)).has_value());
  EXPECT_EQ(parse_index_or_fault(file_bytes_of(as_vector(same_list_twice))).fault,
            IndexFault::list_in_two_places);

  // One record appended twice.
  const std::string record_twice = version + stored_empty_list + bytes({0x28}) + short_text("C:/") +
                                   stored_empty_list + stored_empty_list +
                                   bytes({0x87, 0x94, 0x68, 4, 0x65, 0x2E});
  EXPECT_FALSE(parse_index(as_vector(record_twice)).has_value());
  EXPECT_EQ(parse_index_or_fault(file_bytes_of(as_vector(record_twice))).fault,
            IndexFault::list_in_two_places);

  // The same names in two fresh lists are fine: only the list itself may not be shared.
  const std::string names_fetched =
      version + stored_empty_list + bytes({0x28}) + short_text("C:/") + stored_empty_list +
      stored_empty_list + short_text("z") + bytes({0x61, 0x87, 0x94}) + short_text("C:/a") +
      stored_empty_list + stored_empty_list + bytes({0x68, 4, 0x61, 0x87, 0x94, 0x65, 0x2E});
  const auto loaded = parse_index(as_vector(names_fetched));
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
  ASSERT_TRUE(parse_index(as_vector(with_name(short_text("b")))).has_value());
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
       IndexFault::not_a_list_of_records},
      {"name list holding a list", with_name(stored_empty_list), IndexFault::not_a_list_of_records},
      {"names not a list",
       version + stored_empty_list + short_text("C:/") + short_text("a") + stored_empty_list +
           bytes({0x87, 0x94, 0x61, 0x2E}),
       IndexFault::not_a_list_of_records},
      {"index appended to itself", version + stored_empty_list + bytes({0x68, 0, 0x61, 0x2E}),
       IndexFault::not_a_list_of_records},
      {"name list appended to itself",
       version + stored_empty_list + short_text("C:/") + stored_empty_list +
           bytes({0x68, 2, 0x61}) + stored_empty_list + bytes({0x87, 0x94, 0x61, 0x2E}),
       IndexFault::not_a_list_of_records},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(parse_index(as_vector(c.stream)).has_value()) << c.what;
    const IndexParse parse = parse_index_or_fault(file_bytes_of(as_vector(c.stream)));
    EXPECT_FALSE(parse.index.has_value()) << c.what;
    EXPECT_EQ(parse.fault, c.fault) << c.what;
  }
}

TEST(IndexReader, EveryTruncationOfAValidStreamIsRejected) {
  const std::string stream = encode_index(
      std::vector<DirectoryRecord>{{"C:/", {"a", "文"}, {"a.txt", "b"}}, {"C:/a", {}, {"a", "b"}}});
  ASSERT_TRUE(parse_index(as_vector(stream)).has_value());
  for (std::size_t length = 0; length < stream.size(); ++length) {
    EXPECT_FALSE(parse_index(as_vector(stream.substr(0, length))).has_value()) << length;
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

// What each of the two readers makes of a stream: nullopt where it refuses it.
struct BothReaders {
  std::optional<std::vector<testing::RecordTuple>> writer_layout;
  std::optional<std::vector<testing::RecordTuple>> any_layout;
};

BothReaders read_with_both(const std::string& stream) {
  BothReaders seen;
  LoadedIndex index;
  index.bytes = file_bytes_of(as_vector(stream));
  if (read_writer_layout(index)) seen.writer_layout = tuples(index);
  if (read_any_layout(index)) seen.any_layout = tuples(index);
  return seen;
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

// The fast reader takes exactly the writer's streams: every one of them, so that speed never
// quietly falls back, with the same records as the general reader.
TEST(IndexReaders, WriterLayoutReaderTakesEveryWrittenStream) {
  auto cases = edge_case_indexes();
  cases.push_back(generated_tree(1, 40));
  cases.push_back(generated_tree(2, 400));
  cases.push_back(late_single_characters());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string stream = encode_index(cases[i]);
    const BothReaders seen = read_with_both(stream);
    ASSERT_TRUE(seen.writer_layout.has_value()) << "case " << i;
    ASSERT_TRUE(seen.any_layout.has_value()) << "case " << i;
    EXPECT_EQ(*seen.writer_layout, tuples(cases[i])) << "case " << i;
    EXPECT_EQ(*seen.any_layout, tuples(cases[i])) << "case " << i;
  }
  // "a" took memo number 304: its repeats are long memo fetches.
  EXPECT_NE(encode_index(late_single_characters()).find(bytes({0x6A, 0x30, 0x01, 0x00, 0x00})),
            std::string::npos);
}

// Whatever the fast reader takes, the general one takes too and reads the same: over every
// truncation and every one-byte change of a written stream, and over valid streams of other
// layouts, which the fast reader may take or leave.
TEST(IndexReaders, WriterLayoutReaderNeverDisagreesWithTheGeneralOne) {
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
  int taken_by_both = 0;
  for (const std::string& stream : streams) {
    const BothReaders seen = read_with_both(stream);
    if (!seen.writer_layout) continue;
    ASSERT_TRUE(seen.any_layout.has_value()) << hex(stream);
    EXPECT_EQ(*seen.writer_layout, *seen.any_layout) << hex(stream);
    ++taken_by_both;
  }
  EXPECT_GT(taken_by_both, 4);
}

// A large index (past the sizes the byte sweeps reach) is refused for a text that is not
// extended UTF-8 wherever it stands, and read whole when every text is sound.
TEST(IndexReaders, LargeIndexIsRefusedForABadTextAnywhere) {
  std::vector<DirectoryRecord> records = {{"C:/", {"目录"}, {}}, {"C:/目录", {}, {}}};
  for (int i = 0; i < 400'000; ++i)
    records[i % 3 == 0 ? 0 : 1].filenames.push_back("名字" + std::to_string(i) + ".txt");
  const std::string written = encode_index(records);
  ASSERT_GT(written.size(), std::size_t{5} << 20);

  const BothReaders sound = read_with_both(written);
  ASSERT_TRUE(sound.writer_layout.has_value());
  EXPECT_EQ(*sound.writer_layout, tuples(records));

  const std::size_t path_at = written.find("C:/目录");
  for (const std::size_t at : {path_at + 4, written.find("名字0.txt") + 1,
                               written.find("名字200000.txt") + 2, written.rfind("名字") + 1}) {
    ASSERT_LT(at, written.size());
    std::string changed = written;
    changed[at] = 'A';  // a lead byte of 名 or 目 without its continuation bytes
    const BothReaders seen = read_with_both(changed);
    EXPECT_FALSE(seen.writer_layout.has_value()) << "at " << at;
    EXPECT_FALSE(seen.any_layout.has_value()) << "at " << at;
    EXPECT_FALSE(parse_index(as_vector(changed)).has_value()) << "at " << at;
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

struct ReadTables {
  bool read = false;
  std::vector<TextRef> names;
  std::vector<RecordSlots> slots;
  bool operator==(const ReadTables&) const = default;
};

// Read with the later parts all read by helper threads, which the joins count; and, read as
// the program reads (the first reader taking up parts no helper has claimed yet), the same.
ReadTables read_tables(const std::string& stream, std::span<const std::size_t> later_from,
                       std::size_t* joined = nullptr) {
  LoadedIndex index;
  index.bytes = file_bytes_of(as_vector(stream));
  const PartedRead seen =
      read_writer_layout(index, later_from, IndexRead::whole, PartsRead::by_helpers);
  LoadedIndex first_come;
  first_come.bytes = index.bytes;
  EXPECT_EQ(read_writer_layout(first_come, later_from).read, seen.read);
  EXPECT_EQ(names_in_order(first_come), names_in_order(index));
  EXPECT_EQ(slots_in_order(first_come), slots_in_order(index));
  if (joined != nullptr) *joined = seen.joined;
  return {seen.read, names_in_order(index), slots_in_order(index)};
}

ReadTables read_tables(const std::string& stream, std::size_t second_reader_from,
                       bool* joined = nullptr) {
  std::size_t joins = 0;
  const std::size_t from[] = {second_reader_from};
  ReadTables tables = read_tables(stream, from, &joins);
  if (joined != nullptr) *joined = joins > 0;
  return tables;
}

// How many of the one-byte changes at `places` of `written` are refused, each laid out the
// same by the later readers from `later_from` as by one reader alone (or refused by both).
int refused_one_byte_changes(const std::string& written, const std::vector<std::size_t>& places,
                             std::span<const std::size_t> later_from) {
  const unsigned char replacements[] = {0x00, 0x01, 0x28, 0x61, 0x65, 0x68, 0x87, 0x94, 0xFF};
  int refused = 0;
  for (const std::size_t at : places) {
    for (const unsigned char byte : replacements) {
      std::string changed = written;
      changed[at] = static_cast<char>(byte);
      const ReadTables one = read_tables(changed, static_cast<std::size_t>(-1));
      EXPECT_EQ(read_tables(changed, later_from), one) << "byte " << int{byte} << " at " << at;
      if (::testing::Test::HasFailure()) return refused;
      refused += one.read ? 0 : 1;
    }
  }
  return refused;
}

// Two threads lay out the same tables as one, wherever the second begins; and the second's
// work is really used, not quietly dropped.
TEST(IndexReaders, SecondReaderFromAnywhereGivesTheSameTables) {
  const std::vector<std::string> streams = {encode_index(spread_single_characters(3000)),
                                            encode_index(generated_tree(3, 600)),
                                            records_appended_one_by_one(8000)};
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const std::string& stream = streams[s];
    ASSERT_GT(stream.size(), std::size_t{3} * 65536) << "stream " << s;
    const ReadTables one = read_tables(stream, static_cast<std::size_t>(-1));
    ASSERT_TRUE(one.read) << "stream " << s;
    int joins = 0;
    for (std::size_t from = 0; from < stream.size() + 10; from += stream.size() / 23) {
      bool joined = false;
      EXPECT_EQ(read_tables(stream, from, &joined), one) << "stream " << s << " from " << from;
      joins += joined ? 1 : 0;
    }
    EXPECT_GT(joins, 15) << "stream " << s;
  }
}

// Around where the second thread begins and in the part it reads, every one-byte change gets
// the same verdict and tables from two threads as from one.
TEST(IndexReaders, SecondReaderNeverDisagreesWithOne) {
  // Two frames: the second thread begins in the second.
  const std::string written = encode_index(spread_single_characters(1400));
  ASSERT_GT(written.size(), std::size_t{65536} + 30000);
  ASSERT_LT(written.size(), std::size_t{2} * 65536);
  const std::size_t from = written.size() / 2;
  // Where the second reader begins: after the first record end past the frame at `from`.
  std::size_t frame = 2;
  while (frame < from) frame += 9 + testing::read_little_endian(written, frame + 1, 8);
  std::vector<std::size_t> places;
  for (std::size_t at = frame - 40; at < frame + 300; ++at) places.push_back(at);
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) places.push_back(frame + random() % (written.size() - frame));
  // Fetches after the meeting place, where a wrong memo number tells.
  for (std::size_t at = written.find('\x68', frame); at != std::string::npos && places.size() < 500;
       at = written.find('\x68', at + 1))
    places.push_back(at + 1);
  bool joined = false;
  ASSERT_TRUE(read_tables(written, from, &joined).read);
  ASSERT_TRUE(joined);
  const std::size_t later_from[] = {from};
  EXPECT_GT(refused_one_byte_changes(written, places, later_from), 100);
}

// Fetches the second thread can only settle once the first is done: of the first text it
// stored itself (taken, as one thread takes it), and of a text not stored yet when the fetch
// comes (refused, as one thread refuses it).
TEST(IndexReaders, SecondReaderSettlesFetchesAsOneWould) {
  constexpr int count = 8000;
  const std::string plain = records_appended_one_by_one(count);
  const std::size_t from = plain.size() / 2;
  // The record after the one that ends first past the frame at `from`: the second thread's
  // first, whose path is its first memo store.
  std::size_t frame = 2;
  while (frame < from) frame += 9 + testing::read_little_endian(plain, frame + 1, 8);
  const std::size_t meeting = plain.find(bytes({0x87, 0x94, 0x61}), frame) + 3;
  const int first_later = std::stoi(plain.substr(meeting + 6, 8));
  ASSERT_GT(first_later, count / 3);
  ASSERT_LT(first_later, count - 100);
  const auto first_memo_of = [](int record) { return std::uint64_t{1} + 6 * record; };

  const std::string path_fetched = records_appended_one_by_one(count, [&](int i) {
    if (i == first_later) return std::pair<std::string, std::string>{"q", ""};
    if (i == first_later + 50)
      return std::pair<std::string, std::string>{
          "", short_text("n") + short_text("m") + long_fetch(first_memo_of(first_later))};
    return std::pair<std::string, std::string>{};
  });
  bool joined = false;
  const ReadTables two = read_tables(path_fetched, from, &joined);
  EXPECT_TRUE(two.read);
  EXPECT_TRUE(joined);
  EXPECT_EQ(two, read_tables(path_fetched, static_cast<std::size_t>(-1)));

  const std::string fetched_too_soon = records_appended_one_by_one(count, [&](int i) {
    if (i != first_later + 50) return std::pair<std::string, std::string>{};
    // The "m" of the next record is stored at its number + 4.
    return std::pair<std::string, std::string>{
        "", short_text("n") + short_text("m") + long_fetch(first_memo_of(i + 1) + 4)};
  });
  EXPECT_FALSE(read_tables(fetched_too_soon, from).read);
  EXPECT_FALSE(read_tables(fetched_too_soon, static_cast<std::size_t>(-1)).read);
  EXPECT_FALSE(parse_index(as_vector(fetched_too_soon)).has_value());
}

}  // namespace
}  // namespace chazhao

namespace chazhao {
namespace {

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

// Up to eight threads, from any set of starting places (some so close that they meet at one
// place), lay out the same tables as one; and the later threads' work is used.
TEST(IndexReaders, ManyReadersFromAnywhereGiveTheSameTables) {
  const std::vector<std::string> streams = {encode_index(first_occurrences_all_through(30000)),
                                            records_appended_one_by_one(20000)};
  std::mt19937 random(11);
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const std::string& stream = streams[s];
    ASSERT_GT(stream.size(), std::size_t{8} * 65536) << "stream " << s;
    const ReadTables one = read_tables(stream, static_cast<std::size_t>(-1));
    ASSERT_TRUE(one.read) << "stream " << s;
    for (int round = 0; round < 40; ++round) {
      const std::size_t readers = 2 + static_cast<std::size_t>(round % 7);
      std::vector<std::size_t> from;
      for (std::size_t i = 1; i < readers; ++i) {
        from.push_back(round % 3 == 0 ? stream.size() / readers * i
                                      : random() % (stream.size() + 100));
      }
      std::sort(from.begin(), from.end());
      std::size_t joined = 0;
      EXPECT_EQ(read_tables(stream, from, &joined), one) << "stream " << s << " round " << round;
      if (round % 3 == 0) {
        EXPECT_EQ(joined, readers - 1) << "stream " << s << " round " << round;
      }
    }
  }
}

// Around each place where a later thread begins, every one-byte change gets the same verdict
// and tables from five threads as from one.
TEST(IndexReaders, ManyReadersNeverDisagreeWithOne) {
  const std::string written = encode_index(first_occurrences_all_through(7000));
  ASSERT_GT(written.size(), std::size_t{5} * 65536);
  std::vector<std::size_t> from;
  for (std::size_t i = 1; i < 5; ++i) from.push_back(written.size() / 5 * i);
  std::size_t joined = 0;
  ASSERT_TRUE(read_tables(written, from, &joined).read);
  ASSERT_EQ(joined, 4u);
  std::vector<std::size_t> places;
  for (const std::size_t start : from) {
    // The frame where that thread looks for its place, and the record end after it.
    std::size_t frame = 2;
    while (frame < start) frame += 9 + testing::read_little_endian(written, frame + 1, 8);
    const std::size_t meeting = written.find(bytes({0x87, 0x94}), frame) + 2;
    for (std::size_t at = meeting - 12; at < meeting + 12; ++at) places.push_back(at);
    places.push_back(frame);
  }
  EXPECT_GT(refused_one_byte_changes(written, places, from), 50);
}

}  // namespace
}  // namespace chazhao

namespace chazhao {
namespace {

std::vector<std::string> paths_of(const LoadedIndex& index) {
  std::vector<std::string> paths;
  for (const RecordView& record : index.records()) paths.emplace_back(record.dirpath);
  return paths;
}

// Reading only the paths (as the start-up report does) checks every byte as a whole read
// does: the same verdict, with one thread or five, and the same paths, with no names.
TEST(IndexReaders, PathsOnlyReadGivesTheVerdictAndPathsOfAWholeRead) {
  const std::string small = encode_index(std::vector<DirectoryRecord>{
      {"C:/", {"a", "文"}, {"a.txt", "b"}}, {"C:/a", {}, {"a", "b", "c"}}});
  const std::string large = encode_index(first_occurrences_all_through(20000));
  std::vector<std::string> streams = {small, large};
  const unsigned char replacements[] = {0x00, 0x28, 0x61, 0x65, 0x68, 0x87, 0x8C, 0x94, 0xFF};
  for (std::size_t at = 0; at < small.size(); ++at) {
    for (const unsigned char byte : replacements) {
      streams.push_back(small);
      streams.back()[at] = static_cast<char>(byte);
    }
  }
  std::mt19937 random(3);
  for (int i = 0; i < 40; ++i) {
    streams.push_back(large);
    streams.back()[random() % large.size()] = static_cast<char>(replacements[random() % 9]);
  }
  std::vector<std::size_t> from;
  for (std::size_t i = 1; i < 5; ++i) from.push_back(large.size() / 5 * i);
  int read = 0;
  for (const std::string& stream : streams) {
    const IndexParse whole = parse_index_or_fault(file_bytes_of(as_vector(stream)));
    const IndexParse paths =
        parse_index_or_fault(file_bytes_of(as_vector(stream)), IndexRead::paths_only);
    ASSERT_EQ(paths.fault, whole.fault) << hex(stream.substr(0, 64));
    LoadedIndex parted;
    parted.bytes = file_bytes_of(as_vector(stream));
    EXPECT_EQ(read_writer_layout(parted, from, IndexRead::paths_only).read,
              read_writer_layout(parted, from, IndexRead::whole).read);
    if (!whole.index) continue;
    ++read;
    EXPECT_EQ(paths_of(*paths.index), paths_of(*whole.index));
    if (paths.index->laid_out == IndexRead::paths_only) {
      EXPECT_EQ(paths.index->name_count(), 0u);
      for (const RecordView& record : paths.index->records()) {
        EXPECT_EQ(record.dirnames.size() + record.filenames.size(), 0u);
      }
    }
  }
  EXPECT_GT(read, 20);
}

}  // namespace
}  // namespace chazhao
