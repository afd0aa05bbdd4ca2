#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "office_files.h"
#include "platform/office/docx_reader.h"
#include "platform/office/office_scratch.h"

// A part that can be read whole is inflated in one call, and any part that is not exactly as
// its headers describe it is left to the stream: whatever the headers say, both ways end alike.
namespace chazhao::testing {
namespace {

struct Reading {
  bool ok = false;
  std::vector<std::string> paragraphs;
  bool operator==(const Reading&) const = default;
};

// Read with every part that can be read whole so read, or with every part streamed; the parts
// read whole in one pass are counted into `tally`.
Reading read_docx(const std::string& bytes, bool whole, XmlPartTally* tally = nullptr) {
  OfficeScratch scratch;
  scratch.whole_part_cap = whole ? xml_whole_part_cap_bytes : 0;
  scratch.tally = tally;
  Reading reading;
  reading.ok = read_docx_bytes(
      bytes, [&](std::string_view p) { reading.paragraphs.emplace_back(p); }, scratch);
  return reading;
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t get_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Changes a field of the part's local header and the same field of its central directory
// entry alike, so that the archive stays consistent and only the part is damaged.
enum class Field { crc, inflated_size };
void change_field(std::string& zip, std::string_view part, Field field, std::int64_t by) {
  const std::size_t local_at = field == Field::crc ? 14 : 22;
  const std::size_t central_at = field == Field::crc ? 16 : 24;
  const std::string local_signature("PK\x03\x04", 4);
  const std::string central_signature("PK\x01\x02", 4);
  bool changed_local = false;
  bool changed_central = false;
  for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; ++at) {
    const std::string_view here(zip.data() + at, zip.size() - at);
    if (here.starts_with(local_signature) && here.substr(30).starts_with(part)) {
      put_u32(zip, at + local_at, static_cast<std::uint32_t>(get_u32(zip, at + local_at) + by));
      changed_local = true;
    } else if (here.starts_with(central_signature) && here.substr(46).starts_with(part)) {
      put_u32(zip, at + central_at, static_cast<std::uint32_t>(get_u32(zip, at + central_at) + by));
      changed_central = true;
    }
  }
  ASSERT_TRUE(changed_local && changed_central) << part;
}

TEST(ZipWholePart, PartsNotAsTheirHeadersSayReadAsTheStreamReadsThem) {
  const std::string body =
      "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p>";
  const Parts parts = docx_parts(body);
  const std::string good = zip_of(parts);

  struct Case {
    const char* what;
    Field field;
    std::int64_t by;
    bool readable;
  };
  const std::vector<Case> cases = {
      {"a CRC that does not match", Field::crc, 1, false},
      // The stream goes by what the part inflates to, which may not pass its headers' size:
      // what reading it holds is reckoned from that size.
      {"an inflated size one byte short", Field::inflated_size, -1, false},
      {"an inflated size one byte long", Field::inflated_size, 1, true},
      {"an inflated size far short", Field::inflated_size, -200, false},
  };
  for (const Case& c : cases) {
    std::string damaged = good;
    change_field(damaged, "word/document.xml", c.field, c.by);
    const Reading streamed = read_docx(damaged, false);
    const Reading whole = read_docx(damaged, true);
    EXPECT_EQ(whole, streamed) << c.what;
    EXPECT_EQ(whole.ok, c.readable) << c.what;
  }

  const std::vector<std::string> expected = {"one", "two"};
  XmlPartTally tally;
  EXPECT_EQ(read_docx(good, true, &tally), (Reading{true, expected}));
  // The package's relationships and the document, read whole, each in one pass.
  EXPECT_EQ(tally.read_whole, 2u);
}

TEST(ZipWholePart, StoredPartsAreReadToo) {
  const std::string body = "<w:p><w:r><w:t>stored</w:t></w:r></w:p>";
  const std::string zip = zip_of(docx_parts(body), {.deflated = false});
  EXPECT_EQ(read_docx(zip, true), (Reading{true, {"stored"}}));
  EXPECT_EQ(read_docx(zip, false), (Reading{true, {"stored"}}));
}

}  // namespace
}  // namespace chazhao::testing
