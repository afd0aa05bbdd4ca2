#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "support/drive_map.h"
#include "support/working_directory.h"

namespace chazhao::testing {

// The real main window in a Tk interpreter of the test's own (run under xvfb-run). Drive C:
// stands for the folder c of `tree` and D: for its folder d; the working directory is a
// fresh folder; opened paths are recorded instead of handed to the desktop.
struct WindowFixture : ::testing::Test {
  ScratchFolder tree;
  DriveMap map;
  WorkingDirectory working_directory;
  Tcl_Interp* interp = nullptr;
  std::unique_ptr<Window> window;
  std::vector<std::filesystem::path> opened;

  void SetUp() override;
  void TearDown() override;

  // Runs a script of the test's own; a Tcl error fails the test.
  std::string eval(const std::string& script);
  // Arranges for the next dialogs to be answered with OK as soon as they show; their texts
  // and geometries are collected in the Tcl lists ::dialog_texts and ::dialog_geometries.
  void answer_dialogs();
  std::vector<std::string> answered_dialog_texts();
  // A press of the first mouse button on the first character of a line of the results
  // area, or right of the line's last character.
  void click_line(int line, bool beside_the_text = false);
};

}  // namespace chazhao::testing
