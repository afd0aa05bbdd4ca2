/*
 * Gives each test its own temporary folder tree, with drive, work and config folders inside. SetUp
 * points the process's environment and current directory into that tree, and TearDown puts both
 * back and deletes it. Both are process-wide, so tests using this cannot run in parallel threads
 * of one process.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/directory_record.h"
#include "index/index_file.h"
#include "support/recording_ui.h"
#include "ui/app_state.h"

namespace chazhao::testing {

// A temporary drive C: (through the drive map under XDG_CONFIG_HOME) holding the files a test
// writes, and a working directory for the index; C:/ is ticked and covered.
class ContentSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) previous_config_ = config;
    // mkdtemp replaces the X's in place, so the buffer must be writable, and afterwards it holds
    // the real path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "chazhao-content-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    drive_ = root_ / "drive-c";
    std::filesystem::create_directories(drive_);
    std::filesystem::create_directories(root_ / "work");
    std::filesystem::create_directories(root_ / "config/chazhao/drives");
    // Through this link a file put at docs/a.txt, stored as drive-c/docs/a.txt, is C:/docs/a.txt.
    std::filesystem::create_directory_symlink(drive_, root_ / "config/chazhao/drives/c:");
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    std::filesystem::current_path(root_ / "work");
    state.panll = {"C:/"};
    ui.ticked = {"C:/"};
  }

  void TearDown() override {
    // Leaves the work folder before it is deleted, or the process would be left without a valid
    // current directory.
    std::filesystem::current_path(previous_dir_);
    if (previous_config_) {
      setenv("XDG_CONFIG_HOME", previous_config_->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Writes a file at a path relative to the drive's folder.
  void put(const std::string& relative, std::string_view bytes) {
    const auto file = drive_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // The folder that stands for C:.
  const std::filesystem::path& drive_folder() const { return drive_; }

  // Unlike put, makes no parent folders, and throws if the target already exists.
  void put_copy(const std::string& relative, const std::filesystem::path& source) {
    std::filesystem::copy_file(source, drive_ / relative);
  }

  // A failed assertion here returns only from this helper; the calling test goes on.
  static void write_test_index(const std::vector<DirectoryRecord>& records) {
    ASSERT_TRUE(write_index(records, std::filesystem::path(std::u8string(index_file_name.begin(),
                                                                         index_file_name.end()))));
  }

  AppState state;
  RecordingUi ui;

 private:
  std::filesystem::path previous_dir_;
  // Empty when the variable was unset, which TearDown must tell from set to an empty text.
  std::optional<std::string> previous_config_;
  std::filesystem::path root_;
  std::filesystem::path drive_;
};

}  // namespace chazhao::testing
