#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "support/drive_map.h"
#include "support/recording_ui.h"
#include "support/records/directory_records.h"
#include "support/working_directory.h"
#include "ui/app_state.h"

namespace chazhao::testing {

// A temporary drive C: (through the drive map) holding the files a test writes, and a working
// directory for the index; C:/ is ticked and covered. Where no test can point a drive at its
// own folder (Windows), the tests skip.
class ContentSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!drive_map_points_drives) GTEST_SKIP() << "the drives here are the system's own";
    drives_.add('c', drive_);
    state.panll = {"C:/"};
    ui.ticked = {"C:/"};
  }

  // Writes a file at a path relative to the drive's folder.
  void put(const std::string& relative, std::string_view bytes) {
    trees_.file("drive-c/" + relative, bytes);
  }

  // The folder that stands for C:.
  const std::filesystem::path& drive_folder() const { return drive_; }

  // Makes `letter` (lower case) one more drive, standing for a new empty folder of its own.
  void add_drive(char letter) {
    const std::filesystem::path folder = trees_.folder(std::string("drive-") + letter);
    drives_.add(letter, folder);
  }

  void put_copy(const std::string& relative, const std::filesystem::path& source) {
    std::filesystem::copy_file(source, drive_ / native_path(relative));
  }

  static void write_test_index(const std::vector<DirectoryRecord>& records) {
    ASSERT_TRUE(write_index(records, std::filesystem::path(std::u8string(index_file_name.begin(),
                                                                         index_file_name.end()))));
  }

  AppState state;
  RecordingUi ui;

 private:
  ScratchFolder trees_;
  std::filesystem::path drive_ = trees_.folder("drive-c");
  DriveMap drives_;
  WorkingDirectory working_directory_;
};

}  // namespace chazhao::testing
