#include "search/extension_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "search/text_match.h"

namespace chazhao {
namespace {

// Pieces that names are made of: ASCII letters of both cases, dots, and characters whose
// lower-case forms change length or land in ASCII (İ, the Kelvin sign), or stay outside it.
const std::vector<std::string> pieces = {
    "a", "J", "p", "G", "g", ".", ".", "Z", "x", "\xC4\xB0", "\xE2\x84\xAA", "é", "文", "7"};

std::vector<std::string> made_up_names() {
  std::vector<std::string> names = {"",
                                    ".",
                                    "..",
                                    ".jpg",
                                    "a.jpg",
                                    "photo.JPG",
                                    "x.tar.gz",
                                    "abcdefgh.jpeg",
                                    "abcdefg.jp",
                                    "12345678.j",
                                    "1234567.jpgx",
                                    "名字.jpg",
                                    "a\xE2\x84\xAA.jpg",
                                    "b.\xE2\x84\xAA",
                                    "c.\xC4\xB0",
                                    "no_dot_at_all"};
  std::mt19937 random(20261217);
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const int length = static_cast<int>(random() % 13);
    for (int k = 0; k < length; ++k) name += pieces[random() % pieces.size()];
    names.push_back(name);
  }
  return names;
}

// What a name's extension is for the scans, worked out in full: the general path.
bool kept_in_full(std::string_view name, const NameScan& scan) {
  std::string extension;
  lower_extension_into(name, extension);
  if (!scan.extension_part.empty()) return extension.find(scan.extension_part) != std::string::npos;
  return std::find(scan.extensions.begin(), scan.extensions.end(), extension) !=
         scan.extensions.end();
}

TEST(ExtensionKeys, TheQuickKeyIsTheKeyOfTheWholeExtension) {
  for (const std::string& name : made_up_names()) {
    const auto quick = quick_extension_key(name);
    if (!quick) continue;
    std::string lowered;
    lower_extension_into(name, lowered);
    EXPECT_EQ(quick, key_of(lowered)) << name;
    EXPECT_EQ(quick, key_of(extension_of(name))) << name;
  }
}

TEST(ExtensionKeys, KeptAsTheFullMappingKeepsForMembersAndParts) {
  // Members as the categories hold them, with their dots; some past the quick key's seven
  // bytes, some outside ASCII.
  const std::vector<std::string_view> members = {
      ".jpg", ".jpeg", ".jp", ".j", ".gz", ".tar.gz", ".k", ".i̇", ".é", ".文", ".jpgjpgj"};
  const std::vector<ExtensionKey> keys = member_keys(members);
  NameScan by_members;
  by_members.extensions = members;
  std::string room;
  for (const std::string& name : made_up_names()) {
    EXPECT_EQ(extension_kept(name, by_members, keys, room), kept_in_full(name, by_members)) << name;
    for (const std::string_view part : {"p", ".jp", "k", "é", "."}) {
      NameScan by_part;
      by_part.extension_part = part;
      EXPECT_EQ(extension_kept(name, by_part, {}, room), kept_in_full(name, by_part))
          << name << " for " << part;
    }
  }
}

}  // namespace
}  // namespace chazhao
