#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "index_bytes.h"

namespace chazhao {
namespace {

using testing::bytes;
using testing::framed;
using testing::little_endian;
using testing::short_text;
using testing::stored_empty_list;
using testing::version;

TEST(IndexWriter, EmptyIndexIsFiveBytesWithoutFrameHeader) {
  EXPECT_EQ(encode_index({}), bytes({0x80, 0x04, 0x5D, 0x94, 0x2E}));
}

TEST(IndexWriter, OneRootWithTwoFilesIsTheFortyOneByteStream) {
  const std::vector<DirectoryRecord> records = {{"C:/", {}, {"a.txt", "b"}}};
  const std::string expected = bytes({0x80, 0x04, 0x95, 30,   0,   0,    0,   0,    0, 0, 0,  //
                                      0x5D, 0x94,                                             //
                                      0x8C, 0x03, 'C',  ':',  '/', 0x94,                      //
                                      0x5D, 0x94,                                             //
                                      0x5D, 0x94, 0x28,                                       //
                                      0x8C, 0x05, 'a',  '.',  't', 'x',  't', 0x94,           //
                                      0x8C, 0x01, 'b',  0x94,                                 //
                                      0x65, 0x87, 0x94, 0x61, 0x2E});
  ASSERT_EQ(expected.size(), 41u);
  EXPECT_EQ(encode_index(records), expected);
}

// Only a repeated name of one character below U+0100 is fetched from the memo, wherever it
// first stood; longer or wider names and folder paths are written in full every time.
TEST(IndexWriter, RepeatedOneCharacterNameIsAMemoFetch) {
  const std::vector<DirectoryRecord> records = {
      {"C:/", {"a", "Ā", "文", "ab"}, {}},
      {"C:/a", {}, {"ab", "文", "Ā", "a"}},
      {"a", {}, {}},
  };
  const std::string body =
      stored_empty_list + bytes({0x28}) +
      // record 1, memo: C:/ 1, dirnames 2, a 3, Ā 4, 文 5, ab 6, filenames 7, record 8
      short_text("C:/") + stored_empty_list + bytes({0x28}) + short_text("a") + short_text("Ā") +
      short_text("文") + short_text("ab") + bytes({0x65}) + stored_empty_list +
      bytes({0x87, 0x94}) +
      // record 2: C:/a 9, dirnames 10, filenames 11, then the names, a fetched from 3
      short_text("C:/a") + stored_empty_list + stored_empty_list + bytes({0x28}) +
      short_text("ab") + short_text("文") + short_text("Ā") + bytes({0x68, 3}) + bytes({0x65}) +
      bytes({0x87, 0x94}) +
      // record 3: a path of one character is not a name
      short_text("a") + stored_empty_list + stored_empty_list + bytes({0x87, 0x94}) +
      bytes({0x65, 0x2E});
  EXPECT_EQ(encode_index(records), version + framed(body));
}

TEST(IndexWriter, MemoFetchNumberPast255UsesTheFourByteForm) {
  struct Case {
    int filler_names;  // before the first a, which therefore takes memo number 4 + filler
    std::string fetch;
  };
  const Case cases[] = {
      {0, bytes({0x68, 4})},
      {251, bytes({0x68, 255})},
      {252, bytes({0x6A, 0x00, 0x01, 0x00, 0x00})},
      {400, bytes({0x6A, 0x94, 0x01, 0x00, 0x00})},
  };
  for (const auto& c : cases) {
    std::vector<DirectoryRecord> records = {{"C:/", {}, {}}, {"C:/b", {}, {"a"}}};
    for (int i = 0; i < c.filler_names; ++i)
      records[0].filenames.push_back("n" + std::to_string(i));
    records[0].filenames.push_back("a");
    const std::string tail =
        stored_empty_list + stored_empty_list + c.fetch + bytes({0x61, 0x87, 0x94, 0x65, 0x2E});
    const std::string encoded = encode_index(records);
    ASSERT_GE(encoded.size(), tail.size());
    EXPECT_EQ(encoded.substr(encoded.size() - tail.size()), tail) << c.filler_names;
  }
}

TEST(IndexWriter, ListOf1001NamesIsARunOf1000AndARunOf1) {
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}};
  std::string names;
  for (int i = 0; i < 1001; ++i) {
    records[0].filenames.push_back("f" + std::to_string(i));
    if (i == 1000) names += bytes({0x65, 0x28});
    names += short_text(records[0].filenames.back());
  }
  const std::string body = stored_empty_list + short_text("C:/") + stored_empty_list +
                           stored_empty_list + bytes({0x28}) + names +
                           bytes({0x65, 0x87, 0x94, 0x61, 0x2E});
  EXPECT_EQ(encode_index(records), version + framed(body));
}

// One file name of a given length in C:/: the text's code, and whether it stands in a frame.
TEST(IndexWriter, TextCodeAndFramingByLength) {
  const std::string before =
      stored_empty_list + short_text("C:/") + stored_empty_list + stored_empty_list;
  const std::string after = bytes({0x94, 0x61, 0x87, 0x94, 0x61, 0x2E});
  const auto name = [](std::size_t n) { return std::string(n, 'x'); };
  struct Case {
    std::size_t length;
    std::string expected;
  };
  const Case cases[] = {
      {255, version + framed(before + bytes({0x8C, 0xFF}) + name(255) + after)},
      {256, version + framed(before + bytes({0x58}) + little_endian(256, 4) + name(256) + after)},
      {65535,
       version + framed(before + bytes({0x58}) + little_endian(65535, 4) + name(65535) + after)},
      {65536, version + framed(before) + bytes({0x58}) + little_endian(65536, 4) + name(65536) +
                  framed(after)},
  };
  for (const auto& c : cases) {
    const std::vector<DirectoryRecord> records = {{"C:/", {}, {name(c.length)}}};
    EXPECT_TRUE(encode_index(records) == c.expected) << "name of " << c.length << " bytes";
  }
}

TEST(IndexWriter, LongFirstPathFollowsAnUnframedListStart) {
  const std::string path = "C:/" + std::string(65533, 'p');
  const std::vector<DirectoryRecord> records = {{path, {}, {}}};
  const std::string expected =
      version + stored_empty_list + bytes({0x58}) + little_endian(65536, 4) + path +
      framed(bytes({0x94, 0x5D, 0x94, 0x5D, 0x94, 0x87, 0x94, 0x61, 0x2E}));
  EXPECT_TRUE(encode_index(records) == expected);
  EXPECT_EQ(expected.substr(0, 5), bytes({0x80, 0x04, 0x5D, 0x94, 0x58}));
}

// 13 bytes precede the names; each name of 250 bytes takes 253, so the frame first holds
// 65536 or more after 259 names (65540 bytes) and closes before the 260th.
TEST(IndexWriter, FrameClosesBeforeTheNextTextOnceItHolds65536Bytes) {
  std::vector<DirectoryRecord> records = {{"C:/", {}, {}}};
  std::string first, second;
  first =
      stored_empty_list + short_text("C:/") + stored_empty_list + stored_empty_list + bytes({0x28});
  for (int i = 0; i < 300; ++i) {
    std::string name = std::to_string(1000 + i) + std::string(246, 'n');
    (i < 259 ? first : second) += short_text(name);
    records[0].filenames.push_back(std::move(name));
  }
  second += bytes({0x65, 0x87, 0x94, 0x61, 0x2E});
  ASSERT_EQ(first.size(), 65540u);
  EXPECT_TRUE(encode_index(records) == version + framed(first) + framed(second));
}

// Record 1 holds `names` names of 250 bytes (253 written) after 14 bytes of list starts, and
// ends 3 bytes later; record 2 has a path of `path_bytes`. 259 names fill the frame to 65544
// by the end of record 1, so it is cut before record 2 begins; 258 names leave it at 65291,
// and the path of 245 bytes (248 written) takes it to 65539: cut before record 2's first list.
TEST(IndexWriter, FrameClosesBeforeARecordOrAListBegins) {
  struct Case {
    int names;
    std::size_t path_bytes;
    bool cut_before_record;
  };
  const Case cases[] = {{259, 4, true}, {258, 245, false}};
  for (const auto& c : cases) {
    std::vector<DirectoryRecord> records = {{"C:/", {}, {}},
                                            {"C:/" + std::string(c.path_bytes - 3, 'd'), {}, {}}};
    std::string before_path = stored_empty_list + bytes({0x28}) + short_text("C:/") +
                              stored_empty_list + stored_empty_list + bytes({0x28});
    for (int i = 0; i < c.names; ++i) {
      records[0].filenames.push_back(std::to_string(1000 + i) + std::string(246, 'n'));
      before_path += short_text(records[0].filenames.back());
    }
    before_path += bytes({0x65, 0x87, 0x94});
    const std::string path = short_text(records[1].dirpath);
    const std::string rest =
        stored_empty_list + stored_empty_list + bytes({0x87, 0x94, 0x65, 0x2E});
    const std::string expected = c.cut_before_record
                                     ? version + framed(before_path) + framed(path + rest)
                                     : version + framed(before_path + path) + framed(rest);
    const std::string encoded = encode_index(records);
    const auto diff =
        std::mismatch(encoded.begin(), encoded.end(), expected.begin(), expected.end());
    EXPECT_TRUE(encoded == expected)
        << c.names << " names; first difference at " << (diff.first - encoded.begin()) << " of "
        << encoded.size() << " and " << expected.size();
  }
}

TEST(IndexWriter, UnpairedSurrogateIsWrittenInItsThreeByteForm) {
  const std::string name =
      "a\xED\xA0\x80"
      "b";  // U+D800 between a and b
  const std::vector<DirectoryRecord> records = {{"C:/", {}, {name}}};
  const std::string body = stored_empty_list + short_text("C:/") + stored_empty_list +
                           stored_empty_list + bytes({0x8C, 5, 'a', 0xED, 0xA0, 0x80, 'b', 0x94}) +
                           bytes({0x61, 0x87, 0x94, 0x61, 0x2E});
  EXPECT_EQ(encode_index(records), version + framed(body));
}

}  // namespace
}  // namespace chazhao
