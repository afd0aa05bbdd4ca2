/*
 * Builds small zip archives in memory, damages chosen header fields in place, and checks what the
 * package reader makes of the result. Bytes come from a writer with the layout's options; the
 * record finders then locate the headers of one known part, and the field changer shifts a value
 * in each place that layout keeps it. The table of cases pairs each damage with a verdict for the
 * layout, and the main test turns each opened package into a comparable reading. Further tests
 * cover large files, part names and a document from another writer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_reading.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"
#include "platform/office/zip_package.h"
#include "support/scratch_folder.h"
#include "support/zip/zip_writer.h"

// The zip container as the office readers meet it: the layouts writers use, and headers that
// disagree with each other or with the file. Every case is read from memory and from the file,
// by the stream and, where it can, in one call, and all of them must agree.
namespace chazhao::testing {
namespace {

// The part that the finders below look for and the cases damage. Its length, 17, enters the
// offsets of whatever follows its name in a header.
const std::string part = "word/document.xml";

// Gives the same text on each call, so a test can call it again for the expected content. The
// numbers vary (0, 919, 838 for the first three), and 400 paragraphs of at least 22 bytes leave
// room for the case that takes 1000 off the inflated size.
std::string document() {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "<w:p>paragraph " + std::to_string(i * 7919 % 1000) + "</w:p>";
  return text;
}

struct Layout {
  const char* what;
  ZipWriteOptions options;
};

// Options not named keep the writer's defaults. A new layout here is run against every case and
// every name lookup below.
const std::vector<Layout> layouts = {
    {"deflated", {}},
    {"stored", {.deflated = false}},
    {"with a data descriptor", {.data_descriptor = true}},
    {"zip64", {.zip64 = true}},
    {"zip64 with a data descriptor", {.data_descriptor = true, .zip64 = true}},
};

// Takes a list of pairs and not a map, so that the order of entries is kept and a name can be
// given twice.
std::string written(const ZipWriteOptions& options,
                    const std::vector<std::pair<std::string, std::string>>& parts) {
  ZipWriter writer(options);
  for (const auto& [name, content] : parts) writer.add(name, content);
  return writer.finish();
}

// The other entry keeps the directory at two, so a count lowered by one is wrong without being
// zero.
std::string package(const ZipWriteOptions& options) {
  return written(options, {{"_rels/.rels", "<Relationships/>"}, {part, document()}});
}

// Zip fields are little-endian, so the last byte is taken first: bytes 34 12 read at width 2 give
// 0x12, then 0x1234. The cast to unsigned char stops bytes above 0x7F from sign-extending, and
// at() throws if an offset leaves the archive.
std::uint64_t get(const std::string& bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
  }
  return value;
}

// The inverse of get: it overwrites in place and never changes the length, so offsets found
// earlier stay valid.
void put(std::string& bytes, std::size_t at, int width, std::uint64_t value) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A negative `by` works through unsigned wrap-around: 5 plus the 64-bit form of -1 is 4. The sum
// is cut to the field's width on writing.
void add(std::string& bytes, std::size_t at, int width, std::int64_t by) {
  put(bytes, at, width, get(bytes, at, width) + static_cast<std::uint64_t>(by));
}

// Where a record of the part starts: its signature followed, `name_at` bytes on, by its name.
std::size_t record_of(const std::string& zip, std::string_view signature, std::size_t name_at) {
  // Compressed data can hold the signature's bytes by chance, and other entries hold it too, so a
  // match counts only when the part's name follows. Otherwise the search resumes one byte on.
  for (std::size_t at = 0; (at = zip.find(signature, at)) != std::string::npos; ++at) {
    if (std::string_view(zip).substr(at + name_at).starts_with(part)) return at;
  }
  ADD_FAILURE() << "no record of " << part;
  return 0;
}

// A local header has 30 fixed bytes before its name.
std::size_t local_of(const std::string& zip) {
  return record_of(zip, std::string_view("PK\x03\x04", 4), 30);
}
// A central directory entry has 46 fixed bytes before its name.
std::size_t central_of(const std::string& zip) {
  return record_of(zip, std::string_view("PK\x01\x02", 4), 46);
}
// Takes the last signature in the bytes, so it must be called before a comment holding the same
// signature is appended.
std::size_t end_of(const std::string& zip) {
  return zip.rfind(std::string_view("PK\x05\x06", 4));
}
// Looks at the directory's offset in the end record: all ones there means the real value is in the
// zip64 end record.
bool is_zip64(const std::string& zip) {
  return get(zip, end_of(zip) + 16, 4) == 0xFFFFFFFF;
}
// The zip64 end record when there is one, else the plain one: where the directory is placed.
std::size_t place_of(const std::string& zip) {
  // The zip64 locator is the 20 bytes just before the end record, and the 8 bytes at its offset 8
  // give the position of the zip64 end record.
  return is_zip64(zip) ? get(zip, end_of(zip) - 20 + 8, 8) : end_of(zip);
}

// A size, offset or count wherever the layout keeps it: in the zip64 fields when the plain one
// is saturated. `field` names the plain field's place in its record.
enum class Field { crc, compressed, inflated, offset, entries, directory_size, directory_at };

// Shifts one field by `by` in the central directory or end record and, unless `local_too` is
// false, in the local header as well. Keeping both headers alike makes a case test the value
// itself rather than a disagreement between headers.
void change(std::string& zip, Field field, std::int64_t by, bool local_too = true) {
  const std::size_t central = central_of(zip);
  // The 4 bytes after the name are the extra field's id and length, so this holds only while the
  // zip64 field comes first among the extras. For this part it is central + 67.
  const std::size_t central_zip64 = central + 46 + part.size() + 4;  // inflated, compressed, offset
  const std::size_t local = local_of(zip);
  const std::size_t local_zip64 = local + 30 + part.size() + 4;  // inflated, compressed
  const bool zip64 = is_zip64(zip);
  // Bit 3 of the flags says that the CRC and sizes follow the data. The local header does not
  // carry them then, so it is left alone, as is the descriptor itself.
  const bool descriptor = (get(zip, local + 6, 2) & 8) != 0;
  const bool local_counts = local_too && !descriptor;
  switch (field) {
    case Field::crc:
      add(zip, central + 16, 4, by);
      if (local_counts) add(zip, local + 14, 4, by);
      break;
    case Field::compressed:
    case Field::inflated: {
      // The zip64 field puts the inflated size first, the opposite of the plain headers, where the
      // compressed size comes first.
      const int nth = field == Field::inflated ? 0 : 1;
      if (zip64) {
        add(zip, central_zip64 + 8 * nth, 8, by);
        if (local_counts) add(zip, local_zip64 + 8 * nth, 8, by);
      } else {
        add(zip, central + (nth == 0 ? 24 : 20), 4, by);
        if (local_counts) add(zip, local + (nth == 0 ? 22 : 18), 4, by);
      }
      break;
    }
    case Field::offset:
      if (zip64) {
        // Third 8-byte value of the central zip64 field. The local header has no offset of its own
        // to keep in step.
        add(zip, central_zip64 + 16, 8, by);
      } else {
        add(zip, central + 42, 4, by);
      }
      break;
    case Field::entries:
      if (zip64) {
        // The count is stored twice, for this disk and in total. Both move together, so the only
        // disagreement left is with the directory.
        add(zip, place_of(zip) + 24, 8, by);
        add(zip, place_of(zip) + 32, 8, by);
      } else {
        add(zip, end_of(zip) + 8, 2, by);
        add(zip, end_of(zip) + 10, 2, by);
      }
      break;
    case Field::directory_size:
      add(zip, place_of(zip) + (zip64 ? 40 : 12), zip64 ? 8 : 4, by);
      break;
    case Field::directory_at:
      add(zip, place_of(zip) + (zip64 ? 48 : 16), zip64 ? 8 : 4, by);
      break;
  }
}

// What a case must come to: the whole text, a package that opens but will not give the part, or a
// package that does not open.
enum class Verdict { reads, part_fails, archive_fails };

struct Case {
  const char* what;
  std::function<std::string(const ZipWriteOptions&)> make;
  // By the layout: a data descriptor's entries leave their local sizes unchecked.
  std::function<Verdict(const ZipWriteOptions&)> verdict;
};

// Each call damages a freshly written package, so no change carries over from one layout or case
// to the next.
std::function<std::string(const ZipWriteOptions&)> changed(std::function<void(std::string&)> how) {
  return [how](const ZipWriteOptions& options) {
    std::string zip = package(options);
    how(zip);
    return zip;
  };
}

std::function<Verdict(const ZipWriteOptions&)> always(Verdict verdict) {
  return [verdict](const ZipWriteOptions&) { return verdict; };
}

const std::vector<Case> cases = {
    {"as written", package, always(Verdict::reads)},
    {"a CRC that does not match, in both headers",
     changed([](std::string& zip) { change(zip, Field::crc, 1); }), always(Verdict::part_fails)},
    {"a CRC that does not match, in the central entry only",
     changed([](std::string& zip) { change(zip, Field::crc, 1, false); }),
     always(Verdict::part_fails)},
    {"a local header naming another part",
     changed([](std::string& zip) { zip[local_of(zip) + 30] = 'x'; }), always(Verdict::part_fails)},
    {"a local header with another method",
     changed([](std::string& zip) { add(zip, local_of(zip) + 8, 2, 1); }),
     always(Verdict::part_fails)},
    {"a local header whose inflated size differs", changed([](std::string& zip) {
       // Only the local header is changed, in whichever place holds its size: the zip64 extra when
       // the plain field is saturated, else the plain field.
       const std::size_t local = local_of(zip);
       if (get(zip, local + 22, 4) == 0xFFFFFFFF) {
         add(zip, local + 30 + part.size() + 4, 8, 1);
       } else {
         add(zip, local + 22, 4, 1);
       }
     }),
     [](const ZipWriteOptions& options) {
       return options.data_descriptor ? Verdict::reads : Verdict::part_fails;
     }},
    {"an encrypted part", changed([](std::string& zip) { add(zip, central_of(zip) + 8, 2, 1); }),
     always(Verdict::part_fails)},
    {"a method neither stored nor deflated", changed([](std::string& zip) {
       // Both headers get the same method, so the refusal cannot come from their disagreeing.
       put(zip, central_of(zip) + 10, 2, 12);
       put(zip, local_of(zip) + 8, 2, 12);
     }),
     always(Verdict::part_fails)},
    {"compressed bytes running past the file",
     changed([](std::string& zip) { change(zip, Field::compressed, 1 << 20); }),
     always(Verdict::part_fails)},
    // Deflated, the part would still inflate whole from the bytes it has.
    {"compressed bytes running one byte into the directory", changed([](std::string& zip) {
       const std::size_t central = central_of(zip);
       // The data starts after the fixed header, the name and the extra field, whose length is at
       // offset 28.
       const std::size_t data_at =
           local_of(zip) + 30 + part.size() + get(zip, local_of(zip) + 28, 2);
       const std::uint64_t compressed = is_zip64(zip)
                                            ? get(zip, central + 46 + part.size() + 4 + 8, 8)
                                            : get(zip, central + 20, 4);
       const std::uint64_t directory_at =
           get(zip, place_of(zip) + (is_zip64(zip) ? 48 : 16), is_zip64(zip) ? 8 : 4);
       // With data at 100, 50 compressed bytes and the directory at 166, the shift is 17: the size
       // becomes 67 and the data would end at 167, one byte inside the directory.
       change(zip, Field::compressed,
              static_cast<std::int64_t>(directory_at - data_at - compressed + 1));
     }),
     always(Verdict::part_fails)},
    {"a local header past the directory",
     changed([](std::string& zip) { change(zip, Field::offset, 1 << 20); }),
     always(Verdict::archive_fails)},
    {"a directory that starts past the file",
     changed([](std::string& zip) { change(zip, Field::directory_at, 1 << 20); }),
     always(Verdict::archive_fails)},
    {"a directory larger than the file",
     changed([](std::string& zip) { change(zip, Field::directory_size, 1 << 20); }),
     always(Verdict::archive_fails)},
    {"a directory that ends before its end record",
     changed([](std::string& zip) { change(zip, Field::directory_size, -1); }),
     always(Verdict::archive_fails)},
    {"more entries than the directory holds",
     changed([](std::string& zip) { change(zip, Field::entries, 1); }),
     always(Verdict::archive_fails)},
    {"fewer entries than the directory holds",
     changed([](std::string& zip) { change(zip, Field::entries, -1); }),
     always(Verdict::archive_fails)},
    {"cut one byte short", changed([](std::string& zip) { zip.pop_back(); }),
     always(Verdict::archive_fails)},
    {"cut inside the directory",
     changed([](std::string& zip) { zip.resize(central_of(zip) + 20); }),
     always(Verdict::archive_fails)},
    {"a comment after the end record holding its signature", changed([](std::string& zip) {
       const std::string comment = std::string("PK\x05\x06", 4) + std::string(30, '.');
       // The length is written before the comment is appended, while end_of still finds the real
       // record. Taken for an end record, the false signature would claim a comment of 0x2E2E
       // bytes, 11822, with only 12 left.
       put(zip, end_of(zip) + 20, 2, comment.size());
       zip += comment;
     }),
     always(Verdict::reads)},
    {"a comment longer than what follows",
     changed([](std::string& zip) { put(zip, end_of(zip) + 20, 2, 1); }),
     always(Verdict::archive_fails)},
    // The header's size bounds what a part may inflate to, and what reading it is reckoned
    // to hold: a part that holds more is damaged (its CRC over that size would not match).
    {"an inflated size one byte short, in both headers",
     changed([](std::string& zip) { change(zip, Field::inflated, -1); }),
     always(Verdict::part_fails)},
    {"an inflated size far short, in both headers",
     changed([](std::string& zip) { change(zip, Field::inflated, -1000); }),
     always(Verdict::part_fails)},
    {"a name twice",
     [](const ZipWriteOptions& options) {
       // The two copies differ in content and have another entry between them, so neither
       // adjacency nor equal bytes plays a part.
       return written(options, {{part, document()}, {"_rels/.rels", ""}, {part, "other"}});
     },
     always(Verdict::archive_fails)},
};

// An empty optional means the read failed, which an empty string would not tell apart from an
// empty part.
struct Reading {
  bool opened = false;
  std::optional<std::string> streamed;
  std::optional<std::string> whole;
};

Reading read_part(const std::optional<ZipPackage>& package) {
  Reading reading;
  if (!package) return reading;
  reading.opened = true;
  std::string streamed;
  // One buffer serves every chunk, so the second callback copies the bytes out before the next
  // chunk overwrites them.
  std::string chunk(zip_chunk_bytes, '\0');
  const bool read = stream_zip_part(
      *package, part, [&](std::size_t) { return chunk.data(); },
      [&](std::size_t length, bool) {
        streamed.append(chunk.data(), length);
        return true;
      });
  // Text gathered before a failure is dropped: damage such as a wrong CRC shows only once the data
  // has been read.
  if (read) reading.streamed = streamed;
  const std::optional<std::uint64_t> size = zip_part_size(*package, part);
  // The size comes from headers that the cases alter, so it is bounded at 64 MiB before memory is
  // set aside for it. Beyond that `whole` stays empty.
  if (size && *size < (64u << 20)) {
    std::string whole(static_cast<std::size_t>(*size), '\0');
    ZipBuffers buffers;
    const auto got = inflate_zip_part_whole(*package, part, whole.data(), whole.size(), buffers);
    if (got) reading.whole = whole.substr(0, *got);
  }
  return reading;
}

// The package over the file, read at the offsets needed whatever its size.
std::optional<ZipPackage> package_by_offsets(const std::filesystem::path& file) {
  std::optional<OpenedFile> opened = open_for_reading(file);
  if (!opened) return std::nullopt;
  std::optional<ZipArchive> archive = open_zip_archive(std::move(*opened));
  if (!archive) return std::nullopt;
  ZipPackage package;
  package.archive = std::move(*archive);
  return package;
}

TEST(ZipArchive, EveryLayoutAndDamageReadAlikeFromMemoryAndFromTheFile) {
  const ScratchFolder scratch;
  const std::string expected = document();
  for (const Layout& layout : layouts) {
    for (const Case& c : cases) {
      const std::string what = std::string(layout.what) + ": " + c.what;
      const std::string zip = c.make(layout.options);
      const Verdict verdict = c.verdict(layout.options);
      const Reading in_memory = read_part(open_zip_bytes(zip));
      const Reading by_offsets = read_part(package_by_offsets(scratch.file("case.docx", zip)));

      // The memory reading is held to the verdict, and the file reading to the memory one, so a
      // failure shows whether the outcome is wrong or the two ways differ.
      EXPECT_EQ(in_memory.opened, verdict != Verdict::archive_fails) << what;
      EXPECT_EQ(in_memory.streamed,
                verdict == Verdict::reads ? std::optional(expected) : std::nullopt)
          << what;
      EXPECT_EQ(in_memory.whole, in_memory.streamed) << what;
      EXPECT_EQ(by_offsets.opened, in_memory.opened) << what;
      EXPECT_EQ(by_offsets.streamed, in_memory.streamed) << what;
      EXPECT_EQ(by_offsets.whole, in_memory.whole) << what;
    }
  }
}

TEST(ZipArchive, AFileBeyondTheWholeReadCapIsReadAtItsOffsets) {
  const ScratchFolder scratch;
  // Stored, not deflated: a run of one letter would shrink far below the cap. The spare 4096 bytes
  // also keep the copy cut by one byte above it.
  const std::string filler(static_cast<std::size_t>(zip_whole_read_cap_bytes) + 4096, 'f');
  const std::string zip =
      written({.deflated = false}, {{"filler.bin", filler}, {part, document()}});
  const auto file = scratch.file("large.docx", zip);
  const std::optional<ZipPackage> package = open_zip_file(file);
  ASSERT_TRUE(package);
  EXPECT_FALSE(package->bytes);
  EXPECT_TRUE(package->archive.file);
  EXPECT_EQ(read_part(package).streamed, document());
  // The same file cut short fails as it would in memory.
  const auto cut = scratch.file("cut.docx", zip.substr(0, zip.size() - 1));
  EXPECT_FALSE(open_zip_file(cut));
}

// Part names are equal whatever their ASCII case, and a name stored with backslashes stands for
// the name with slashes, where no other entry is stored under it and none before it in the
// directory took it.
TEST(ZipArchive, PartNamesAreFoundWhateverTheirCaseOrTheirBackslashes) {
  const ScratchFolder scratch;
  // Each content is different, so a lookup shows which entry answered. Both names under "one"
  // become one/two/three with slashes: the first takes that name, and the second stays reachable
  // only as it was stored.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"xl/SharedStrings.xml", "strings"},
      {"xl\\workbook.xml", "workbook"},
      {"docProps/app.xml", "stored with slashes"},
      {"docProps\\app.xml", "stored with backslashes"},
      {"one\\two/three", "first"},
      {"one/two\\three", "second"},
      {"Case.xml", "capital"},
      {"case.xml", "small"}};
  struct Lookup {
    const char* name;
    std::optional<std::string> content;
  };
  const std::vector<Lookup> lookups = {
      {"xl/sharedStrings.xml", "strings"},
      {"XL/SHAREDSTRINGS.XML", "strings"},
      {"xl/workbook.xml", "workbook"},
      {"xl\\workbook.xml", std::nullopt},  // now named with slashes
      {"docProps/app.xml", "stored with slashes"},
      {"docProps\\app.xml", "stored with backslashes"},
      {"one/two/three", "first"},
      {"one/two\\three", "second"},
      {"case.xml", "small"},
      {"Case.xml", "capital"},
      {"CASE.xml", "capital"},  // the first of those that differ only in case
      {"xl/sharedStrings.xm", std::nullopt},
      {"xl/sharedStrings.xmll", std::nullopt},
  };
  for (const Layout& layout : layouts) {
    const std::string zip = written(layout.options, parts);
    for (const auto& package :
         {open_zip_bytes(zip), package_by_offsets(scratch.file("names.docx", zip))}) {
      ASSERT_TRUE(package) << layout.what;
      for (const Lookup& lookup : lookups) {
        std::optional<std::string> content;
        std::string streamed;
        std::string chunk(zip_chunk_bytes, '\0');
        // Content is set only on success, so a name that is not found compares equal to an empty
        // optional.
        if (stream_zip_part(
                *package, lookup.name, [&](std::size_t) { return chunk.data(); },
                [&](std::size_t length, bool) {
                  streamed.append(chunk.data(), length);
                  return true;
                })) {
          content = streamed;
        }
        EXPECT_EQ(content, lookup.content) << layout.what << ": " << lookup.name;
        EXPECT_EQ(zip_has_part(*package, lookup.name), lookup.content.has_value())
            << layout.what << ": " << lookup.name;
      }
      // Two spellings of one part give the same name.
      EXPECT_EQ(zip_part_name(*package, "XL/sharedstrings.xml"),
                zip_part_name(*package, "xl/SharedStrings.xml"));
    }
  }
  // Names twice, once the backslashes are read as slashes or not, refuse the archive as any
  // name twice does.
  EXPECT_FALSE(open_zip_bytes(written({}, {{"a\\b", "1"}, {"c", "2"}, {"a\\b", "3"}})));
}

// Made by another writer, so that the reader is not held only to our own writer's idea of the
// layout (tests/fixtures/README.md).
TEST(ZipArchive, AStreamedZip64DocumentFromAnotherWriterReads) {
  const auto file =
      std::filesystem::path(CHAZHAO_SOURCE_DIR) / "tests/fixtures/zip64-streamed.docx";
  std::vector<std::string> paragraphs;
  OfficeScratch office;
  EXPECT_TRUE(read_docx_file(
      file, [&](std::string_view text) { paragraphs.emplace_back(text); }, office));
  EXPECT_EQ(paragraphs, (std::vector<std::string>{"写入时不能回头", "streamed zip64"}));
  const Reading by_offsets = read_part(package_by_offsets(file));
  ASSERT_TRUE(by_offsets.streamed);
  // Looks at the raw XML of the part, so only a piece of the text is compared, not the paragraphs.
  EXPECT_NE(by_offsets.streamed->find("streamed zip64"), std::string::npos);
  EXPECT_EQ(by_offsets.whole, by_offsets.streamed);
}

}  // namespace
}  // namespace chazhao::testing
