// Each search by category keeps exactly its own extensions: a folder holds one file for every
// extension of every category, in lower case and in capitals, and one for each of the
// neighbours a user might take for a member (.svg among the pictures, .7z among the
// archives, ...). Adding or dropping an extension of any category fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/search_commands.h"
#include "search/search_fixture.h"

namespace chazhao::testing {
namespace {

using Search = Outcome (*)(AppState&, Ui&);

struct CategoryCase {
  const char* category;
  Search search;
  std::vector<std::string> extensions;  // without the dot, in lower case
};

const std::vector<CategoryCase>& category_cases() {
  static const std::vector<CategoryCase> cases = {
      {"pictures (查找图片)", program4, {"jpg", "jpeg", "png", "gif", "bmp"}},
      {"videos (查找视频)", program5, {"mp4", "avi", "mov", "flv", "wmv"}},
      {"documents (查找文档)", program12, {"docx", "doc"}},
      {"spreadsheets (查找表格)", program13, {"xlsx"}},
      {"executables (查找可执行程序)", program8, {"exe"}},
      {"archives (查找压缩包)", program9, {"zip", "rar"}},
  };
  return cases;
}

// Extensions of no category, near to those of one.
const std::vector<std::string> neighbours = {
    "svg", "webp", "tif",  "tiff", "ico", "heic", "jpe", "jfif", "jp",  "mkv", "webm",
    "mpg", "mpeg", "m4v",  "3gp",  "ts",  "rmvb", "7z",  "gz",   "tgz", "tar", "bz2",
    "xz",  "iso",  "cab",  "docm", "dot", "dotx", "odt", "rtf",  "pdf", "txt", "wps",
    "xls", "xlsm", "xlsb", "csv",  "ods", "com",  "bat", "cmd",  "msi", "dll", "zipx"};

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return text;
}

class CategoryExtensionsTest : public SearchTest {};

TEST_F(CategoryExtensionsTest, EachCategoryKeepsExactlyItsExtensions) {
  std::vector<std::string> every;
  for (const CategoryCase& c : category_cases()) {
    every.insert(every.end(), c.extensions.begin(), c.extensions.end());
  }
  every.insert(every.end(), neighbours.begin(), neighbours.end());
  DirectoryRecord folder{"C:/f", {}, {}};
  for (const std::string& extension : every) {
    folder.filenames.push_back("x." + extension);
    folder.filenames.push_back("X." + upper(extension));
  }
  write_test_index({{"C:/", {"f"}, {}}, folder});
  state.panll = {"C:/"};

  for (const CategoryCase& c : category_cases()) {
    SCOPED_TRACE(c.category);
    RecordingUi ui;
    ui.ticked = {"C:/"};
    ui.query = "";
    EXPECT_EQ(c.search(state, ui), Outcome::completed);
    std::vector<std::string> expected;
    for (const std::string& extension : c.extensions) {
      expected.push_back("C:/f/x." + extension);
      expected.push_back("C:/f/X." + upper(extension));
    }
    std::vector<std::string> found = ui.link_lines;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
}  // namespace chazhao::testing
