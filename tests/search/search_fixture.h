#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "support/recording_ui.h"
#include "support/records/directory_records.h"
#include "support/working_directory.h"
#include "ui/app_state.h"

namespace chazhao::testing {

// Runs each test inside a fresh temporary working directory (the searches read the index file
// from there) and restores the former working directory afterwards.
class SearchTest : public ::testing::Test {
 protected:
  static std::filesystem::path index_path() {
    return std::filesystem::path(std::u8string(index_file_name.begin(), index_file_name.end()));
  }

  // Writes the records, in the order given, as the working directory's index file.
  static void write_test_index(const std::vector<DirectoryRecord>& records) {
    ASSERT_TRUE(write_index(records, index_path()));
  }

  static void write_raw_index(std::string_view bytes) {
    std::ofstream out(index_path(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  AppState state;
  RecordingUi ui;

 private:
  WorkingDirectory working_directory_;
};

}  // namespace chazhao::testing
