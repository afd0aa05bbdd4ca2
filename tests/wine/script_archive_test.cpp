// The embedded script libraries: the archive reader, and Tcl reading through the file system
// that shows them.
#include <gtest/gtest.h>
#include <tcl.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/win32_embedded_archive.h"
#include "app/win32_script_library.h"

namespace chazhao {
namespace {

// A ustar entry as an archiver writes it: a 512-byte header with its checksum, the content
// padded to whole blocks.
void append_entry(std::vector<std::byte>& archive, const std::string& name, char type,
                  const std::string& content) {
  // Zero-filled, so fields not set below stay empty and a name under 100 bytes ends in a zero. A
  // longer name is cut at 100 bytes.
  char header[512] = {};
  std::memcpy(header, name.data(), std::min<std::size_t>(name.size(), 100));
  std::snprintf(header + 100, 8, "%07o", 0644);
  // Eleven octal digits and a closing zero fill the twelve bytes: a size of 700 is written as
  // 00000001274.
  std::snprintf(header + 124, 12, "%011o", static_cast<unsigned>(content.size()));
  std::snprintf(header + 136, 12, "%011o", 0u);
  header[156] = type;
  // The literal is split so that the zero byte and the digits after it are not read as one octal
  // escape.
  std::memcpy(header + 257,
              "ustar\0"
              "00",
              8);
  // The checksum is summed with its own field taken as spaces. Writing it then replaces seven of
  // the eight bytes, six digits and a zero, and the last stays a space.
  std::memset(header + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header + 148, 8, "%06o", sum);
  for (char c : header) archive.push_back(static_cast<std::byte>(c));
  for (char c : content) archive.push_back(static_cast<std::byte>(c));
  // Rounds up to the next multiple of 512 with zero bytes: 512 of header and 700 of content make
  // 1212, padded to 1536. Empty content adds nothing after the header.
  archive.resize((archive.size() + 511) / 512 * 512);
}

// Adds the two zero blocks that end a tar archive. It takes a copy, so the caller's archive can
// still grow.
std::vector<std::byte> finished(std::vector<std::byte> archive) {
  archive.resize(archive.size() + 1024);
  return archive;
}

std::string text_of(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Covers a folder with an entry of its own, a leading "./" that is dropped from the name, and
// folders known only from a file's path (tk8.6 and tk8.6/ttk). The symbolic link shows up neither
// as a file nor as a folder. The 700 bytes span two blocks, so the padding must not be counted as
// content.
TEST(ScriptArchive, ReadsFilesAndTheFoldersThatHoldThem) {
  std::vector<std::byte> archive;
  append_entry(archive, "tcl8.6/", '5', "");
  append_entry(archive, "./tcl8.6/init.tcl", '0', "set a 1\n");
  append_entry(archive, "tk8.6/ttk/ttk.tcl", '0', std::string(700, 'x'));
  append_entry(archive, "tcl8.6/link", '2', "");
  const auto bytes = finished(archive);
  const auto index = read_ustar(bytes);
  ASSERT_TRUE(index);
  ASSERT_EQ(index->files.size(), 2u);
  EXPECT_EQ(text_of(index->files.at("tcl8.6/init.tcl")), "set a 1\n");
  EXPECT_EQ(text_of(index->files.at("tk8.6/ttk/ttk.tcl")), std::string(700, 'x'));
  EXPECT_EQ(index->folders, (std::set<std::string, std::less<>>{"tcl8.6", "tk8.6", "tk8.6/ttk"}));
}

TEST(ScriptArchive, RefusesDamagedArchives) {
  std::vector<std::byte> good;
  append_entry(good, "a/b.tcl", '0', "content");
  const auto whole = finished(good);

  auto bad_checksum = whole;
  // Changes the name but not the stored sum, so the two no longer agree.
  bad_checksum[0] = std::byte{'z'};
  auto cut_short = whole;
  // Leaves the header and all seven content bytes, but only 88 bytes of the 512-byte content
  // block.
  cut_short.resize(600);
  std::vector<std::byte> climbing;
  // Two steps up from one folder deep would land above the archive's root.
  append_entry(climbing, "a/../../b.tcl", '0', "x");
  std::vector<std::byte> too_long;
  append_entry(too_long, "a.tcl", '0', "x");
  // Keeps the header alone, which then claims 99999 bytes although only the 1024 closing bytes
  // follow.
  too_long.resize(512);
  std::snprintf(reinterpret_cast<char*>(too_long.data()) + 124, 12, "%011o", 99999u);
  // Recompute the checksum so only the size is wrong.
  std::memset(too_long.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (std::byte b : too_long) sum += std::to_integer<unsigned>(b);
  std::snprintf(reinterpret_cast<char*>(too_long.data()) + 148, 8, "%06o", sum);

  // The undamaged archive must be accepted, or the refusals below would prove nothing about the
  // damage.
  ASSERT_TRUE(read_ustar(whole));
  EXPECT_FALSE(read_ustar(bad_checksum));
  EXPECT_FALSE(read_ustar(cut_short));
  EXPECT_FALSE(read_ustar(finished(climbing)));
  EXPECT_FALSE(read_ustar(finished(too_long)));
}

TEST(ScriptArchive, TheProgramCarriesTclAndTkLibraries) {
  const auto index = read_ustar(embedded_script_archive());
  ASSERT_TRUE(index);
  for (const char* name : {"tcl8.6/init.tcl", "tcl8.6/encoding/cp936.enc", "tk8.6/tk.tcl",
                           "tk8.6/ttk/ttk.tcl", "tk8.6/msgs/zh_cn.msg"}) {
    EXPECT_TRUE(index->files.contains(name)) << name;
  }
}

// One interpreter for the tests below: the library is mounted once per process.
Tcl_Interp* interpreter() {
  // The static is set up on first use and then shared, so variables set by one script are still
  // there for later ones. A failed setup is reported in the test that first asks for the
  // interpreter.
  static Tcl_Interp* interp = [] {
    // Tcl wants this call before the others, as it sets up the library and its encodings.
    Tcl_FindExecutable(nullptr);
    Tcl_Interp* created = Tcl_CreateInterp();
    // The library has to be mounted first, because Tcl_Init looks for init.tcl and runs it.
    if (!install_script_library(created) || Tcl_Init(created) != TCL_OK) {
      ADD_FAILURE() << Tcl_GetStringResult(created);
    }
    return created;
  }();
  return interp;
}

// A failing script gives its message as text with "error: " in front, so a comparison that expects
// a result fails and shows what Tcl said.
std::string eval(const char* script) {
  Tcl_Interp* interp = interpreter();
  if (Tcl_Eval(interp, script) != TCL_OK)
    return std::string("error: ") + Tcl_GetStringResult(interp);
  return Tcl_GetStringResult(interp);
}

TEST(ScriptLibrary, TclStartsFromTheEmbeddedFiles) {
  EXPECT_EQ(eval("file exists [file join $tcl_library init.tcl]"), "1");
  EXPECT_EQ(eval("file isdirectory [file join $tcl_library encoding]"), "1");
  EXPECT_EQ(eval("file isfile [file join $tcl_library encoding]"), "0");
  EXPECT_EQ(eval("file exists [file join $tcl_library no-such-file.tcl]"), "0");
  // A procedure that init.tcl leaves behind, so the library really ran.
  EXPECT_EQ(eval("info procs auto_load"), "auto_load");
}

TEST(ScriptLibrary, FilesReadAsTheyWereEmbedded) {
  const auto index = read_ustar(embedded_script_archive());
  ASSERT_TRUE(index);
  const std::string expected = text_of(index->files.at("tcl8.6/encoding/cp936.enc"));
  // Opened in binary mode, so no line ending or encoding is translated and the string length
  // counts bytes.
  const std::string script =
      "set f [open [file join $tcl_library encoding cp936.enc] rb]; set d [read $f]; close $f;"
      "list [string length $d] [string range $d 0 40]";
  const std::string got = eval(script.c_str());
  // The length is the list's first word, up to the first space.
  EXPECT_EQ(got.substr(0, got.find(' ')), std::to_string(expected.size()));
  EXPECT_EQ(eval("file size [file join $tcl_library encoding cp936.enc]"),
            std::to_string(expected.size()));
}

TEST(ScriptLibrary, GlobListsFoldersAndFilesOfTheArchive) {
  EXPECT_EQ(eval("lsort [glob -nocomplain -tails -directory [file join $tcl_library encoding] "
                 "cp93*.enc]"),
            "cp932.enc cp936.enc");
  // The parent of the Tcl library is the top of the archive, which holds the two library folders
  // and, as the next check shows, no plain file.
  EXPECT_EQ(eval("lsort [glob -nocomplain -tails -types d -directory [file dirname $tcl_library] "
                 "*]"),
            "tcl8.6 tk8.6");
  EXPECT_EQ(eval("glob -nocomplain -types f -directory [file dirname $tcl_library] *"), "");
}

// Tcl's catch gives 1 when the script inside fails, so each "1" from a catch means a refused
// change. The last check makes sure init.tcl outlived the attempts to delete and rename it.
TEST(ScriptLibrary, TheArchiveIsReadOnly) {
  EXPECT_EQ(eval("catch {open [file join $tcl_library init.tcl] w}"), "1");
  EXPECT_EQ(eval("catch {open [file join $tcl_library new.tcl] w}"), "1");
  EXPECT_EQ(eval("file writable [file join $tcl_library init.tcl]"), "0");
  EXPECT_EQ(eval("catch {file delete [file join $tcl_library init.tcl]}"), "1");
  EXPECT_EQ(eval("catch {file mkdir [file join $tcl_library new]}"), "1");
  EXPECT_EQ(eval("catch {file rename [file join $tcl_library init.tcl] "
                 "[file join $tcl_library moved.tcl]}"),
            "1");
  EXPECT_EQ(eval("file exists [file join $tcl_library init.tcl]"), "1");
}

TEST(ScriptLibrary, EncodingsLoadFromTheArchive) {
  // cp936 is not built into Tcl: converting with it loads cp936.enc through the archive.
  EXPECT_EQ(eval("binary encode hex [encoding convertto cp936 \u6587\u4ef6]"), "cec4bcfe");
  // The system encoding is the ANSI code page the environment gives.
  EXPECT_EQ(eval("encoding system"), "cp" + std::to_string(GetACP()));
}

}  // namespace
}  // namespace chazhao
