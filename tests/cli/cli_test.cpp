#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <random>

#include "cli/cli_scene.h"
#include "index/index_file.h"
#include "platform/office/office_files.h"
#include "support/address_limit.h"
#include "support/drive_map.h"
#include "support/long_name_chain.h"
#include "support/records/directory_records.h"

namespace chazhao {
namespace {

namespace fs = std::filesystem;
using testing::CliLimits;
using testing::CliRun;
using testing::CliScene;
using testing::file_text;
using testing::line_count;
using testing::ScratchFolder;

TEST(Cli, RefreshWritesTheNoticeToOutputAndTheDialogToErrors) {
  const CliScene scene;
  for (const std::string drive : {"C:", "c", "c:/", "C:/"}) {
    const CliRun run = scene.run({"--drive", drive, "refresh"});
    EXPECT_EQ(run.status, 0) << drive;
    EXPECT_EQ(run.out, "['C:/']目录建立中请等待......\n") << drive;
    EXPECT_EQ(run.err, "[870,500] 目录建立完成，可进行搜索!\n") << drive;
  }
  EXPECT_TRUE(fs::is_regular_file(scene.work.path / std::string(index_file_name)));

  const CliRun report = scene.run({"report"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.out, "");
  ASSERT_EQ(report.err.rfind("[870,500] 目录创建日期", 0), 0u) << report.err;
  EXPECT_NE(report.err.find("\\n已建立目录['C:/']\n"), std::string::npos) << report.err;
  EXPECT_EQ(line_count(report.err), 1u);
}

// A folder the walk cannot list has no record; the companion names it with the reason only
// when asked, and says nothing else differently.
TEST(Cli, RefreshNamesTheFoldersItCouldNotListOnlyWhenAsked) {
  const CliScene scene;
  scene.trees.file("c/locked/inner/x.txt");
  fs::permissions(scene.trees.path / "c/locked", fs::perms::none);
  fs::permissions(scene.work.path, fs::perms::all);  // nobody writes the index there
  CliLimits as_user;
  as_user.drop_root = true;
  const CliRun plain = scene.run({"-d", "C:", "refresh"}, "", as_user);
  if (const auto why = testing::run_as_nobody_failed(plain.status)) GTEST_SKIP() << *why;
  const CliRun shown = scene.run({"-d", "C:", "refresh", "--show-unlisted"}, "", as_user);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "['C:/']目录建立中请等待......\n");
  EXPECT_EQ(plain.err, "[870,500] 目录建立完成，可进行搜索!\n");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, plain.out);
  EXPECT_EQ(shown.err, plain.err + "chazhao-cli: could not list C:/locked: Permission denied\n");
}

TEST(Cli, FailureMessagesEndWithStatusOne) {
  const CliScene scene;
  const CliRun nothing_ticked = scene.run({"refresh"});
  EXPECT_EQ(nothing_ticked.status, 1);
  EXPECT_EQ(nothing_ticked.out, "");
  EXPECT_EQ(nothing_ticked.err, "[870,500] 请选择需要建立目录的硬盘!\n");

  const CliRun no_index = scene.run({"report"});
  EXPECT_EQ(no_index.status, 1);
  EXPECT_EQ(no_index.err, "[870,500] 没有建立搜索目录\\n进入后请选择盘符后刷新目录!\n");
}

TEST(Cli, AnIndexThatCannotBeWrittenIsOneLineWithTheReason) {
  const std::string line = "chazhao-cli: cannot write the index file 盘目录.pkl: ";
  {
    const CliScene scene;
    // Where the index belongs stands a folder with something in it.
    scene.work.file(std::string(index_file_name) + "/keep", "x");
    const CliRun run = scene.run({"-d", "C:", "refresh"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "['C:/']目录建立中请等待......\n");
    EXPECT_EQ(run.err, line + "Is a directory\n");
  }
  {
    // A full disk: the former index stays.
    const CliScene scene;
    ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
    const fs::path index = scene.work.path / std::string(index_file_name);
    const std::string former = file_text(index);
    // Enough new names that the index outgrows what the disk has left; the companion's own
    // output stays far below it.
    for (int i = 0; i < 300; ++i) scene.trees.file("c/new/file-" + std::to_string(i) + ".txt");
    CliLimits full_disk;
    full_disk.file_size_bytes = 4096;
    const CliRun run = scene.run({"-d", "C:", "refresh"}, "", full_disk);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, line + "File too large\n");
    EXPECT_EQ(file_text(index), former);
  }
}

TEST(Cli, ControlCharactersAreShownEscapedOnATerminalAndPipedAsTheyAre) {
  const CliScene scene;
  // A name that would retitle and recolour the terminal, a tab, and the one-byte CSI U+009B.
  const std::string lines =
      "a\x1B]0;TITLE\x07\x1B[31mb\n"
      "tab\there\n"
      "csi \xC2\x9B"
      "31m, 文件 stays";
  const CliRun piped = scene.run({"within", "--query", ""}, lines);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, lines + "\n");

  const CliRun shown = scene.run_on_terminal({"within", "--query", ""}, lines);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out,
            "a\\033]0;TITLE\\a\\033[31mb\n"
            "tab\\there\n"
            "csi \\302\\23331m, 文件 stays\n"
            "[870,500] 完成搜索,已找到3个内容。\n");
}

// Name bytes the index keeps mapped (a line break, an escape, a backslash, a byte that is not
// UTF-8) are shown on a terminal as the escape of the byte itself; piped, the index's exact
// bytes go out. With --null each result ends with a NUL, so a name with a line break in it
// stays one result for xargs -0.
TEST(Cli, NamesMappedInTheIndexAreShownEscapedAndPipedAsStored) {
  CliScene scene;
  scene.trees.file("c/a\nb");
  scene.trees.file("c/esc\x1B[31mred");
  scene.trees.file("c/back\\slash");
  scene.trees.file("c/odd\xFF");
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  const std::vector<std::string> args = {"-d", "C:", "--query", "", "find", "2"};
  const CliRun piped = scene.run(args);
  ASSERT_EQ(piped.status, 0);
  const std::string mapped_line_break =
      "C://a\xED\xB0\x8A"
      "b\n";
  EXPECT_NE(piped.out.find(mapped_line_break), std::string::npos) << piped.out;
  EXPECT_EQ(piped.err, "[870,500] 完成搜索,已找到7个内容。\n");

  const CliRun shown = scene.run_on_terminal(args, "");
  EXPECT_EQ(shown.status, 0);
  for (const char* escaped :
       {"C://a\\nb\n", "C://esc\\033[31mred\n", "C://back\\\\slash\n", "C://odd\\377\n"}) {
    EXPECT_NE(shown.out.find(escaped), std::string::npos) << escaped << " in " << shown.out;
  }
  EXPECT_EQ(shown.out.find('\x1B'), std::string::npos);

  std::vector<std::string> with_null = args;
  with_null.insert(with_null.begin(), "--null");
  const CliRun nul = scene.run(with_null);
  EXPECT_EQ(nul.status, 0);
  EXPECT_EQ(std::count(nul.out.begin(), nul.out.end(), '\0'), 7);
  EXPECT_EQ(std::count(nul.out.begin(), nul.out.end(), '\n'), 0);
  EXPECT_NE(nul.out.find(std::string("C://a\xED\xB0\x8A"
                                     "b") +
                         '\0'),
            std::string::npos);
}

// Many results leave in large writes of their own, the lines of names fetched from the index's
// memo among them in small ones: piped, they come out in the order that --null, which writes
// every line on its own, gives them.
TEST(Cli, ManyResultsKeepTheirOrderWhateverTheirWrites) {
  CliScene scene;
  for (int folder = 0; folder < 600; ++folder) {
    const std::string at = "c/folder_" + std::to_string(folder) + "/";
    // One character, stored once and fetched after: its lines stand among long runs of others.
    if (folder % 200 == 0) scene.trees.file(at + "x");
    for (int file = 0; file < 3; ++file) {
      scene.trees.file(at + "a_name_long_enough_to_fill_pieces_" + std::to_string(file) + ".txt");
    }
  }
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  // "x" is in every name here; a query that short also looks at the fetched names.
  const CliRun lines = scene.run({"-d", "C:", "--query", "x", "find", "files"});
  const CliRun ended_by_nul = scene.run({"--null", "-d", "C:", "--query", "x", "find", "files"});
  ASSERT_EQ(lines.status, 0);
  ASSERT_EQ(ended_by_nul.status, 0);
  EXPECT_EQ(line_count(lines.out), 1804u);  // and the scene's notes/Cat.txt
  std::string as_lines = ended_by_nul.out;
  std::replace(as_lines.begin(), as_lines.end(), '\0', '\n');
  EXPECT_EQ(lines.out, as_lines);
}

// Under an address-space limit in a child (plain builds only, see support/address_limit.h).

#ifndef CHAZHAO_NO_ADDRESS_LIMIT

CliLimits memory_limit(rlim_t megabytes) {
  CliLimits limits;
  limits.address_space_bytes = megabytes << 20;
  return limits;
}

TEST(Cli, RunningOutOfMemoryEndsWithStatusOneAndOneLine) {
  const CliScene scene;
  {
    // A damaged 1 GB index: the version bytes, then zeros (sparse, so it costs nothing).
    const fs::path index = scene.work.path / std::string(index_file_name);
    const int fd = ::open(index.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\x80\x04", 2), 2);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
    ::close(fd);
    const CliRun run = scene.run({"report"}, "", memory_limit(512));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(line_count(run.err), 1u) << run.err;
    fs::remove(index);
  }
  {
    // A workbook whose results outgrow the limit: 40 shared strings of a megabyte of letters
    // that do not compress far, each in 8 cells, 320 MB of results from 40 MB of text (a
    // workbook may hand on a few times the text it holds, not more).
    std::string cells;
    for (int cell = 0; cell < 320; ++cell)
      cells += "<c t=\"s\"><v>" + std::to_string(cell % 40) + "</v></c>";
    testing::WorkbookSpec book;
    std::mt19937 random(3);
    for (int text = 0; text < 40; ++text) {
      std::string letters(1u << 20, 'a');
      for (char& c : letters) c = static_cast<char>('a' + random() % 26);
      book.shared_strings += "<si><t>" + letters + "</t></si>";
    }
    book.sheets = {{"S", "worksheets/sheet1.xml", "<row>" + cells + "</row>"}};
    scene.trees.file("c/big.xlsx", testing::xlsx_of(book));
    ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
    const CliRun run = scene.run({"-d", "C:", "find", "spreadsheet-content", "--query", ""}, "",
                                 memory_limit(256));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "chazhao-cli: out of memory\n");
  }
  {
    // A refresh whose records outgrow the limit, whoever walks them: about 1.1 GB of paths
    // from a chain of folders. It is no failure to write, and the former index stays.
    CliScene refreshed;
    ASSERT_EQ(refreshed.run({"-d", "C:", "refresh"}).status, 0);
    const fs::path index = refreshed.work.path / std::string(index_file_name);
    const std::string former = file_text(index);
    const ScratchFolder chain(testing::memory_folder());
    testing::make_chain_of_long_names(chain.path, 3000);
    refreshed.map.add('d', chain.path);
    const CliRun run = refreshed.run({"-d", "C:", "-d", "D:", "refresh"}, "", memory_limit(256));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "['C:/', 'D:/']目录建立中请等待......\n");
    EXPECT_EQ(run.err, "chazhao-cli: out of memory\n");
    EXPECT_EQ(file_text(index), former);
    // Nothing of the new file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(refreshed.work.path), fs::directory_iterator()),
              1);
  }
}

TEST(Cli, AMillionEmptyParagraphsFitInLittleMemory) {
  // Every paragraph is a result with an empty query: 1.3M of them from a few kilobytes.
  const CliScene scene;
  std::string body;
  constexpr std::size_t paragraphs = 1300000;
  body.reserve(paragraphs * 6);
  for (std::size_t i = 0; i < paragraphs; ++i) body += "<w:p/>";
  scene.trees.file("c/e.docx", testing::docx_of(body));
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  const CliRun run =
      scene.run({"-d", "C:", "find", "document-content", "--query", ""}, "", memory_limit(160));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(line_count(run.out), 2 * paragraphs);
  EXPECT_EQ(run.err, "[870,500] 完成搜索,已找到1300000个内容。\n");
}

#endif

TEST(Cli, SearchesListResultLinesAndWithinFiltersStandardInput) {
  const CliScene scene;
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);

  const CliRun pictures = scene.run({"-d", "C:", "find", "pictures", "--query", "cat"});
  EXPECT_EQ(pictures.status, 0);
  EXPECT_EQ(pictures.out, "C://cat.jpg\n");
  EXPECT_EQ(pictures.err, "[870,500] 完成搜索,已找到1个内容。\n");

  // The options may also stand before the command.
  const CliRun before = scene.run({"-d", "C:", "--query", "cat", "find", "3"});
  EXPECT_EQ(before.status, 0);
  EXPECT_EQ(before.out, "C://cat.jpg\n");

  // Without --drive no drive is ticked: the search says so.
  const CliRun no_drive = scene.run({"find", "3", "--query", "cat"});
  EXPECT_EQ(no_drive.status, 1);
  EXPECT_EQ(no_drive.err, "[870,500] 请选择需要查找的硬盘!\n");

  const CliRun by_format = scene.run({"--drive", "c", "format", "--format", "png", "--query", ""});
  EXPECT_EQ(by_format.status, 0);
  EXPECT_EQ(by_format.out, "C:/notes/dog.png\n");

  // Lines are kept by their lower-case form: Cat.txt stays, dog.png goes.
  const CliRun within =
      scene.run({"within", "--query", "cat"}, "C://cat.jpg\nC:/notes/Cat.txt\nC:/notes/dog.png\n");
  EXPECT_EQ(within.status, 0);
  EXPECT_EQ(within.out, "C://cat.jpg\nC:/notes/Cat.txt\n");
  EXPECT_EQ(within.err, "[870,500] 完成搜索,已找到2个内容。\n");
}

// Left out, --query and --format are empty, as boxes the user cleared, not the prompts the
// window's boxes start with: a search without --query keeps every name.
TEST(Cli, AnOmittedQueryOrFormatIsTheEmptyText) {
  const CliScene scene;
  ASSERT_EQ(scene.run({"-d", "C:", "refresh"}).status, 0);
  const std::string lines = "C://cat.jpg\nC:/notes/Cat.txt";
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"-d", "C:", "find", "files"}, {"-d", "C:", "find", "files", "--query", ""}},
      {{"-d", "C:", "format", "--format", "png"}, {"-d", "C:", "format", "-f", "png", "-q", ""}},
      {{"-d", "C:", "format"}, {"-d", "C:", "format", "--format", "", "--query", ""}},
      {{"within"}, {"within", "--query", ""}},
  };
  for (const auto& [omitted, empty] : cases) {
    const CliRun left_out = scene.run(omitted, lines);
    const CliRun given = scene.run(empty, lines);
    EXPECT_EQ(left_out.status, given.status) << empty.back();
    EXPECT_EQ(left_out.out, given.out) << empty.back();
    EXPECT_EQ(left_out.err, given.err) << empty.back();
  }
  const CliRun all_files = scene.run(cases[0].first);
  EXPECT_EQ(all_files.status, 0);
  EXPECT_EQ(line_count(all_files.out), 3u) << all_files.out;
  // An empty format box is answered as in the window.
  const CliRun no_format = scene.run(cases[2].first);
  EXPECT_EQ(no_format.status, 1);
  EXPECT_EQ(no_format.err, "[870,500] 未输入格式!\n");
  EXPECT_EQ(scene.run(cases[3].first, lines).out, lines + "\n");
}

// A search knows the covered drives as the window does after its start-up report: from every
// index file of the working directory, the index file itself counted in the search's own read
// of it. The dialogs and their order are those of a report followed by the search.
TEST(Cli, SearchesKnowTheDrivesTheIndexFilesCover) {
  CliScene scene;
  scene.trees.file("d/empty");
  scene.map.add('d', scene.trees.path / "d");
  const auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(scene.work.path / name, std::ios::binary) << bytes;
  };
  const std::string of_c = encode_index(std::vector<DirectoryRecord>{{"C:/", {}, {"cat.jpg"}}});
  const std::string of_d = encode_index(std::vector<DirectoryRecord>{{"D:/", {}, {}}});
  const std::string of_c_twice =
      encode_index(std::vector<DirectoryRecord>{{"C:/", {}, {"cat.jpg"}}, {"C:/", {}, {"b"}}});
  const std::string found_one = "[870,500] 完成搜索,已找到1个内容。\n";
  const std::string no_index = "[870,500] 还未建立目录!\n";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::string> ticked;
    std::string err;
  };
  const std::string index(index_file_name);
  const std::vector<Case> cases = {
      {"covered", {{index, of_c}}, {"C:"}, found_one},
      {"the record of a root twice", {{index, of_c_twice}}, {"C:"}, found_one},
      {"a ticked drive the index lacks",
       {{index, of_c}},
       {"C:", "D:"},
       "[870,500] 目录内没有['D:/']盘\n" + found_one},
      {"covered by a copy", {{index, of_c}, {"old" + index, of_d}}, {"C:", "D:"}, found_one},
      {"no index, a copy covers", {{"old" + index, of_c}}, {"C:"}, no_index},
      {"a damaged index",
       {{index, "\x80\x04\x5D"}},
       {"C:"},
       "[870,500] 目录内没有['C:/']盘\n" + no_index},
      {"no index at all", {}, {"C:"}, "[870,500] 目录内没有['C:/']盘\n" + no_index},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(scene.work.path)) fs::remove(entry.path());
    for (const auto& [name, bytes] : c.files) put(name, bytes);
    std::vector<std::string> args;
    for (const std::string& drive : c.ticked) args.insert(args.end(), {"-d", drive});
    args.insert(args.end(), {"--query", "cat", "find", "3"});
    const CliRun run = scene.run(args);
    EXPECT_EQ(run.err, c.err) << c.what;
    const bool found = c.err.ends_with(found_one);
    EXPECT_EQ(run.out, found ? "C://cat.jpg\n" : "") << c.what;
    EXPECT_EQ(run.status, found ? 0 : 1) << c.what;
  }
}

// A usage error is one line that names the word at fault and the help to read, and runs
// nothing: the status stays 2.
TEST(Cli, BadUsageIsOneLineNamingTheWordAndTheHelp) {
  const CliScene scene;
  const std::string help = " (see 'chazhao-cli --help')\n";
  const std::string find_help = " (see 'chazhao-cli find --help')\n";
  const std::string report_help = " (see 'chazhao-cli report --help')\n";
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "error: no command given" + help},
      {{"--drive", "C:"}, "error: no command given" + help},
      {{"nonsense"}, "error: unknown command 'nonsense'" + help},
      {{"-d", "C:", "nonsense", "--colour"}, "error: unknown command 'nonsense'" + help},
      {{"--colour"}, "error: unknown option '--colour'" + help},
      {{"--drive", "D:", "refresh"},
       "error: drive not present: 'D:': no link d: to a folder in " +
           scene.map.drives_folder().string() + help},
      {{"--drive", "CC", "refresh"}, "error: not a drive: 'CC'" + help},
      {{"--drive"}, "error: option --drive needs a value" + help},
      {{"refresh", "--colour"},
       "error: unknown option '--colour' (see 'chazhao-cli refresh --help')\n"},
      {{"find", "everything", "-q", "x"}, "error: unknown category 'everything'" + find_help},
      // A plain word is taken for a query given without its option.
      {{"find", "3", "2"}, "error: unexpected argument '2', did you mean --query '2'?" + find_help},
      {{"find", "pictures", "猫咪"},
       "error: unexpected argument '猫咪', did you mean --query '猫咪'?" + find_help},
      // Without a category no radio button could be chosen: the categories are named.
      {{"-d", "C:", "find"},
       "error: no CATEGORY given: one of folders, files, pictures, videos, documents, "
       "spreadsheets, executables, archives, document-content, spreadsheet-content" +
           find_help},
      {{"find", "files", "--regex", "-q", "py(th"},
       "error: bad regular expression at character 6: missing closing parenthesis" + find_help},
      {{"find", "files", "--regex", "-q", "猫[咪"},
       "error: bad regular expression at character 4: missing terminating ] for character "
       "class" +
           find_help},
      {{"find", "files", "--limit", "0"},
       "error: option --limit needs a whole number from 1, not '0'" + find_help},
      {{"-l", "ten", "find", "files"},
       "error: option --limit needs a whole number from 1, not 'ten'" + find_help},
      {{"find", "files", "--color=sometimes"},
       "error: --color: sometimes not in {auto,always,never}" + find_help},
      {{"refresh", "--count"},
       "error: refresh takes no --count (see 'chazhao-cli refresh --help')\n"},
      {{"report", "-n"}, "error: report takes no --native" + report_help},
      {{"find", "3", "--query"}, "error: option --query needs a value" + find_help},
      {{"find", "3", "-q", "x", "-q", "y"}, "error: option --query given twice" + find_help},
      {{"report", "--query", "x"}, "error: report takes no --query" + report_help},
      {{"report", "extra"}, "error: unexpected argument 'extra'" + report_help},
      {{"--null=abc", "find", "3"}, "error: option --null takes no value 'abc'" + find_help},
  };
  for (const auto& [args, err] : cases) {
    const CliRun run = scene.run(args);
    const std::string shown = args.empty() ? "(none)" : args.back();
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err, err) << shown;
  }
  EXPECT_FALSE(fs::exists(scene.work.path / std::string(index_file_name)));
}

// The version is the project's, and asking for it runs nothing: no command is needed, a
// command given with it does not run, and nothing reaches standard error.
TEST(Cli, VersionIsTheProjectsAndRunsNoCommand) {
  const CliScene scene;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--drive", "C:", "--version", "refresh"}}) {
    const CliRun run = scene.run(args);
    EXPECT_EQ(run.status, 0) << args.size();
    EXPECT_EQ(run.out, "chazhao-cli " CHAZHAO_PROJECT_VERSION "\n") << args.size();
    EXPECT_EQ(run.err, "") << args.size();
  }
  EXPECT_FALSE(fs::exists(scene.work.path / std::string(index_file_name)));
}

TEST(Cli, HelpExplainsEveryCommandTheDrivesAndTheCategories) {
  const CliScene scene;
  const CliRun help = scene.run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* word : {"refresh", "report", "find", "format", "within", "--drive", "pictures",
                           "spreadsheet-content", "Exit status", "Examples:"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  // This build's drives: the links of the drive map, not the letters of Windows.
  EXPECT_NE(help.out.find("links c:, d:, ... in $XDG_CONFIG_HOME/chazhao/drives/"),
            std::string::npos);
  EXPECT_EQ(help.out.find("Explorer"), std::string::npos);

  // A command's help has its own options, without the program's closing text.
  for (const char* command : {"refresh", "report", "find", "format", "within"}) {
    const CliRun command_help = scene.run({command, "--help"});
    EXPECT_EQ(command_help.status, 0) << command;
    EXPECT_EQ(command_help.err, "") << command;
    EXPECT_NE(command_help.out.find(std::string("Usage: chazhao-cli ") + command),
              std::string::npos)
        << command;
    for (const char* global : {"Drives:", "Examples:", "See chazhao-cli COMMAND"}) {
      EXPECT_EQ(command_help.out.find(global), std::string::npos) << command << ": " << global;
    }
  }
  const CliRun find_help = scene.run({"find", "--help"});
  EXPECT_NE(find_help.out.find("--query"), std::string::npos);
  EXPECT_NE(find_help.out.find("CATEGORY"), std::string::npos);
}

}  // namespace
}  // namespace chazhao
