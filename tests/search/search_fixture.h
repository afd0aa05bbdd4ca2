#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "index/directory_record.h"
#include "index/index_file.h"
#include "support/recording_ui.h"
#include "ui/app_state.h"

namespace chazhao::testing {

// Runs each test inside a fresh temporary working directory (the searches read the index file
// from there) and restores the former working directory afterwards.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "chazhao-search-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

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
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace chazhao::testing
