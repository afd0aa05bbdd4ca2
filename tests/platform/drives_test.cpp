#include "platform/drives.h"

#include <gtest/gtest.h>

#include "platform/path_shape.h"
#include "support/drive_map.h"
#include "support/record_path_of.h"

namespace chazhao {
namespace {

using testing::DriveMap;
using testing::ScratchFolder;

TEST(DriveMap, LinksThatLeadToFoldersAreTheDrivesInLetterOrder) {
  DriveMap map;
  ScratchFolder trees;
  map.add('e', trees.folder("e"));
  map.add('c', trees.folder("c"));
  map.add('z', trees.folder("z"));
  map.add('d', trees.file("not-a-folder"));
  map.add('f', trees.path / "missing");
  std::filesystem::create_directory(map.drives_folder() / "readme");  // not a drive name

  EXPECT_EQ(probe_drives(), (std::vector<std::string>{"C:/", "E:/", "Z:/"}));
  EXPECT_TRUE(drive_exists('C'));
  EXPECT_FALSE(drive_exists('D'));
  EXPECT_FALSE(drive_exists('F'));
  EXPECT_FALSE(drive_exists('A'));
  EXPECT_EQ(drive_folder('E'), std::filesystem::canonical(trees.path / "e"));
}

TEST(DriveMap, WithoutTheMapFolderCIsTheRootAndNothingElse) {
  DriveMap map;  // its config folder holds no chazhao/drives
  EXPECT_EQ(probe_drives(), std::vector<std::string>{"C:/"});
  EXPECT_EQ(drive_folder('C'), std::filesystem::path("/"));
  EXPECT_FALSE(drive_exists('D'));
}

TEST(PathShape, RecordAndResultPathsLeadIntoTheDriveFolder) {
  DriveMap map;
  ScratchFolder trees;
  map.add('c', trees.folder("c"));
  map.add('d', trees.folder("c/inner"));  // one drive's folder inside another's
  const auto c = std::filesystem::canonical(trees.path / "c");
  struct Case {
    std::string record;
    std::optional<std::filesystem::path> real;
  };
  const Case cases[] = {
      {"C:/", c},
      {"C:/Windows", c / "Windows"},
      {"C:/Windows\\System32\\drivers", c / "Windows" / "System32" / "drivers"},
      {"C://a.txt", c / "a.txt"},
      {"C:/a\\b/c.txt", c / "a" / "b" / "c.txt"},
      {"C:/caf\xED\xB3\xA9\\x\xED\xB1\x9Cy", c / "caf\xE9" / "x\\y"},
      {"D:/x", c / "inner" / "x"},
      {"E:/x", std::nullopt},               // no such drive
      {"C:", std::nullopt},                 // not a root
      {"c:/x", std::nullopt},               // roots are upper case
      {"C:/a\\..\\..\\etc", std::nullopt},  // would leave the drive
      {"/tmp/x", std::nullopt},
      {std::string("C:/real\0.docx", 13), std::nullopt},  // NUL never reaches the file system
      {"C:/line\xED\xB0\x8A"
       "break",
       c / "line\nbreak"},
  };
  for (const auto& [record, real] : cases) EXPECT_EQ(real_path_of(record), real) << record;
  // Looked up once for many paths, the drives lead to the same places; one not looked up
  // (D: here) is not present.
  const DriveFolders drives = look_up_drives({"C:/", "E:/", "not a root"});
  for (const auto& [record, real] : cases) {
    const bool on_d = record.starts_with("D:");
    EXPECT_EQ(real_path_of(record, drives), on_d ? std::nullopt : real) << record;
  }

  struct Back {
    std::filesystem::path real;
    std::optional<std::string> record;
  };
  const Back backs[] = {
      {c, "C:/"},
      {c / "Windows", "C:/Windows"},
      {c / "Windows" / "System32" / "drivers", "C:/Windows\\System32\\drivers"},
      {c / "caf\xE9" / "x\\y", "C:/caf\xED\xB3\xA9\\x\xED\xB1\x9Cy"},
      {c / "inner" / "x", "D:/x"},  // the deeper drive names it
      {trees.path / "elsewhere", std::nullopt},
      {"relative/path", std::nullopt},
  };
  for (const auto& [real, record] : backs) EXPECT_EQ(record_path_of(real), record) << real;
}

}  // namespace
}  // namespace chazhao
