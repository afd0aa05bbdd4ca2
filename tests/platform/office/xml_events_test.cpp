// Whichever parser reads a part, a reader is told the same events: names by namespace URI,
// attributes as expat gives them (a prefixed one as its namespace URI and local name), text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../fuzz/part_fuzz_inputs.h"
#include "corpus_files.h"
#include "office_files.h"
#include "platform/office/office_scratch.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/zip_package.h"

namespace chazhao::testing {
namespace {

using fuzzing::PartRead;
using fuzzing::read_part_events;

const std::string xml_uri = "http://www.w3.org/XML/1998/namespace";

TEST(XmlEvents, PrefixedAttributesAreToldByTheirNamespaceAsExpatTellsThem) {
  const std::string part =
      "<w:document xmlns:w=\"" + std::string(word_uri) + "\" xmlns:r=\"" + std::string(rels_uri) +
      "\" w:a=\"1\" plain=\"2\"><w:t xml:space=\"preserve\" r:id=\"rId5\"> x </w:t>"
      "<w:p xmlns:w=\"urn:rebound\" w:val=\"3\" xmlns:q=\"" +
      std::string(rels_uri) + "\" q:embed=\"rId6\"/></w:document>";
  const std::string zip = zip_of({{"part.xml", part}});
  const auto package = open_zip_bytes(zip);
  ASSERT_TRUE(package);
  const std::vector<std::string> expected = {
      "start " + std::string(word_uri) + "|document|2 [" + std::string(word_uri) +
          " a]=[1] [plain]=[2]",
      "start " + std::string(word_uri) + "|t|2 [" + xml_uri + " space]=[preserve] [" +
          std::string(rels_uri) + " id]=[rId5]",
      "text  x ",
      "end",
      "start urn:rebound|p|0 [urn:rebound val]=[3] [" + std::string(rels_uri) + " embed]=[rId6]",
      "end",
      "end"};
  OfficeScratch scratch;
  const PartRead whole = read_part_events(*package, "part.xml", xml_whole_part_cap_bytes, scratch);
  const PartRead streamed = read_part_events(*package, "part.xml", 0, scratch);
  EXPECT_TRUE(whole.read_whole);
  EXPECT_TRUE(whole.ok);
  EXPECT_EQ(whole.events, expected);
  EXPECT_TRUE(streamed.ok);
  EXPECT_EQ(streamed.events, expected);
}

// Parts of files written by other programs, with the prefixed attributes they carry (r:id,
// xml:space, mc:Ignorable and the revision marks of later versions): every XML part of each,
// read both ways.
TEST(XmlEvents, PartsOfOtherProgramsFilesTellTheSameEventsEitherWay) {
  const char* files[] = {
      "xlsx/tafia+calamine/tests/issue_530.xlsx",
      "xlsx/apache+poi/test-data/spreadsheet/60825.xlsx",
      "xlsx/apache+poi/test-data/spreadsheet/61060-conditional-number-formatting.xlsx",
      "docx/python-openxml+python-docx/features/steps/test_files/par-hlink-frags.docx",
      "docx/python-openxml+python-docx/features/steps/test_files/par-hyperlinks.docx",
  };
  // Excel ends its declarations with a carriage return, which only expat reads; the others'
  // parts are read whole.
  std::size_t read_whole = 0;
  for (const char* name : files) {
    CHAZHAO_CORPUS_FILE(file, name);
    const auto package = open_zip_file(file);
    ASSERT_TRUE(package) << name;
    for (const ZipEntry& entry : package->archive.entries) {
      if (!entry.name.ends_with(".xml") && !entry.name.ends_with(".rels")) continue;
      OfficeScratch scratch;
      const PartRead whole =
          read_part_events(*package, entry.name, xml_whole_part_cap_bytes, scratch);
      const PartRead streamed = read_part_events(*package, entry.name, 0, scratch);
      EXPECT_TRUE(streamed.ok) << name << " " << entry.name;
      EXPECT_EQ(whole.ok, streamed.ok) << name << " " << entry.name;
      EXPECT_EQ(whole.events, streamed.events) << name << " " << entry.name;
      if (whole.read_whole) ++read_whole;
    }
  }
  EXPECT_GT(read_whole, 10u);
}

}  // namespace
}  // namespace chazhao::testing
