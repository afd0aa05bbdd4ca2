#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../fuzz/office_fuzz_inputs.h"
#include "../../../fuzz/part_fuzz_inputs.h"
#include "both_xml_paths.h"
#include "office_files.h"

namespace chazhao::testing {
namespace {

const std::filesystem::path corpus = std::filesystem::path(CHAZHAO_SOURCE_DIR) / "fuzz/corpus";

// Every committed seed runs through what the fuzz targets run. Seeds are readable inputs, so
// that fuzzing starts deep inside the readers; the one named doctype is the refused kind.
template <typename Run>
void replay(const std::string& folder, Run run) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus / folder)) {
    const std::string bytes = read_whole_file(entry.path());
    const int read = run(std::span<const char>(bytes.data(), bytes.size()));
    const std::string name = entry.path().filename().string();
    if (name.starts_with("doctype")) {
      EXPECT_EQ(read, 0) << name;
    } else {
      EXPECT_GE(read, 1) << name;
    }
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
}

class FuzzCorpusReplay : public BothXmlPaths {};
CHAZHAO_BOTH_XML_PATHS(FuzzCorpusReplay);

TEST_P(FuzzCorpusReplay, DocumentSeeds) {
  replay("docx_reader", chazhao::fuzzing::run_docx_reader_input);
}

TEST_P(FuzzCorpusReplay, WorkbookSeeds) {
  replay("xlsx_reader", chazhao::fuzzing::run_xlsx_reader_input);
}

// These read each input both ways themselves.
TEST(FuzzCorpusReplayParts, XmlPartSeeds) {
  replay("xml_events", chazhao::fuzzing::run_xml_events_input);
}

TEST(FuzzCorpusReplayParts, ZipContainerSeeds) {
  replay("zip_archive", chazhao::fuzzing::run_zip_archive_input);
}

}  // namespace
}  // namespace chazhao::testing
