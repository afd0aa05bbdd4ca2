#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/office/office_scratch.h"

// Reader tests run twice: once as the program reads, small plain parts whole, and once with
// every part streamed through expat. Both must tell the same. Each test reads with the
// fixture's scratch, set for the path under test, which tallies the parts read each way.
namespace chazhao::testing {

enum class XmlPath { whole, stream };

// Names the path where a test is listed.
inline void PrintTo(XmlPath path, std::ostream* out) {
  *out << (path == XmlPath::whole ? "whole" : "stream");
}

class BothXmlPaths : public ::testing::TestWithParam<XmlPath> {
 protected:
  void SetUp() override {
    scratch_.whole_part_cap = GetParam() == XmlPath::whole ? xml_whole_part_cap_bytes : 0;
    scratch_.tally = &tally_;
  }

  // A file of the temporary folder for this path's run alone: ctest runs the two at once.
  std::filesystem::path scratch_file(std::string_view stem, std::string_view extension) const {
    const std::string path = GetParam() == XmlPath::whole ? "-whole" : "-stream";
    return std::filesystem::temp_directory_path() /
           (std::string(stem) + path + std::string(extension));
  }

  // Parts read with the fixture's scratch so far along the path under test.
  std::size_t parts_read_by(XmlPath path) const {
    return path == XmlPath::whole ? tally_.read_whole : tally_.streamed;
  }

  OfficeScratch scratch_;

 private:
  XmlPartTally tally_;
};

inline std::string xml_path_name(const ::testing::TestParamInfo<XmlPath>& info) {
  return info.param == XmlPath::whole ? "Whole" : "Stream";
}

}  // namespace chazhao::testing

#define CHAZHAO_BOTH_XML_PATHS(suite)                                                             \
  INSTANTIATE_TEST_SUITE_P(                                                                       \
      BothXmlPaths, suite,                                                                        \
      ::testing::Values(::chazhao::testing::XmlPath::whole, ::chazhao::testing::XmlPath::stream), \
      ::chazhao::testing::xml_path_name)
