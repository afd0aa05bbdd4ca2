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
    "  List every file on C: whose extension holds \".pdf\":\n"
    "    chazhao-cli --drive C: format --format .pdf\n"
    "  Of the files on C: whose names hold \"a\", keep the lines that hold \"ab\":\n"
    "    chazhao-cli --drive C: find files --query a | chazhao-cli within --query ab\n"
    "  The pictures on C: named \"cat\", as paths a shell can open (add -0 for xargs -0):\n"
    "    chazhao-cli --drive C: find pictures --query cat --native\n"
    "  The files on C: whose names hold \"CAT\" in any case:\n"
    "    chazhao-cli --drive C: find files --ignore-case --query CAT\n"
    "  The first file on C: only:\n"
    "    chazhao-cli --drive C: find files --limit 1\n"
    "  How many files there are on C:\n"
    "    chazhao-cli --drive C: find files --count\n"
    "  The files on C: whose lower-case names start with d, any character, then g:\n"
    "    chazhao-cli --drive C: find files --regex --query ^d.g\n"
    "  The files on C: whose names hold \"dog\", the match highlighted even in a pipe:\n"
    "    chazhao-cli --drive C: find files --query dog --color=always";

}  // namespace

const char* const help_description =
    "文件查找 from the command line: runs the same commands as the window's buttons.\n"
    "The results area goes to standard output; each dialog goes to standard error as one\n"
    "line \"[x,y] text\". A search first reads the index files of the working directory\n"
    "silently, as the window does at start-up, to know the covered drives. An omitted\n"
    "--query or --format is empty, like a cleared box: every name holds the empty query.\n"
    "Exit status: 0 when the command ran to its end, 1 when it stopped on a failure message\n"
    "(or could not write the index, read standard input or write its output, or ran out of\n"
    "memory: one line on standard error says which), 2 for bad usage. To a terminal, control\n"
    "characters are shown escaped.\n"
    "Every option may stand before the command or after it.";

std::string help_footer() {
  return std::string(drives_help) + "\n\n" + category_help() +
         ".\n\nSee chazhao-cli COMMAND --help for the options of each command.\n\n" + examples_help;
}

}  // namespace chazhao
