#include "cli/cli_help.h"

#include "cli/cli_commands.h"

namespace chazhao {

namespace {

// Each build describes the drives of its own platform.
#ifdef _WIN32
constexpr const char* drives_help =
    "Drives: the drive letters of this computer, C:, D:, ..., as Explorer shows them (mapped\n"
    "network drives too); a drive that holds no medium is not present.";
#else
constexpr const char* drives_help =
    "Drives: a drive is a folder. The links c:, d:, ... in $XDG_CONFIG_HOME/chazhao/drives/\n"
    "(default ~/.config/chazhao/drives/) name the folders that stand for C:, D:, ...;\n"
    "without that folder C: is / (the whole file system) and there is no other drive.";
#endif

// Every example here is also in chazhao-cli(1) and is run by the companion's tests.
constexpr const char* examples_help =
    "Examples:\n"
    "  Build the index of drive C: in the working directory:\n"
    "    chazhao-cli --drive C: refresh\n"
    "  List the pictures on C: whose names hold \"cat\":\n"
    "    chazhao-cli --drive C: find pictures --query cat\n"
    "  List the files on C: whose names spell \"wjqd\" in pinyin initials (文件清单):\n"
    "    chazhao-cli --drive C: find files --pinyin --query wjqd\n"
    "  List the files on C: whose names hold both \"pdf\" and \"time\", in any order:\n"
    "    chazhao-cli --drive C: find files --words --query \"pdf time\"\n"
    "  List every file on C: whose extension holds \".pdf\":\n"
    "    chazhao-cli --drive C: format --format .pdf\n"
    "  Of the files on C: whose names hold \"a\", keep the lines that hold \"ab\":\n"
    "    chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab";

}  // namespace

const char* const help_description =
    "文件查找 from the command line: runs the same commands as the window's buttons.\n"
    "The results area goes to standard output; each dialog goes to standard error as one\n"
    "line \"[x,y] text\". A search first reads the index files of the working directory\n"
    "silently, as the window does at start-up, to know the covered drives. An omitted\n"
    "--query or --format is empty, like a cleared box: every name holds the empty query.\n"
    "Exit status: 0 when the command ran to its end, 1 when it stopped on a failure message\n"
    "(or could not write the index, or ran out of memory: one line on standard error says\n"
    "which), 2 for bad usage. To a terminal, control characters are shown escaped.";

std::string help_footer() {
  return std::string(drives_help) + "\n\n" + category_help() +
         ".\n\nSee chazhao-cli COMMAND --help for the options of each command.\n\n" + examples_help;
}

}  // namespace chazhao
