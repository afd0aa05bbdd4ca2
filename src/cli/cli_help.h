#pragma once

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace chazhao {

// The language `chazhao-cli --help` speaks. Only the help is translated: results, dialogs
// and usage errors are the same in every locale.
enum class HelpLanguage { english, chinese };

// Chinese for a locale name of Simplified Chinese: language zh with the territory CN or SG
// or none, whatever codeset or modifier follows (zh_CN.UTF-8, zh_CN.GB18030, zh_CN, zh_SG,
// zh). English for every other name, zh_TW and zh_HK (Traditional script) among them, and
// for the empty name.
HelpLanguage help_language_of_locale(std::string_view locale);

// The language of this run: the locale that names the language of messages, the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty (the order in which they override
// each other). On Windows, where a shell seldom sets them, the user's display language
// (GetUserDefaultUILanguage) decides when none is set: Chinese (PRC) and Chinese
// (Singapore) are Chinese.
HelpLanguage help_language();

// What it says below the commands: what a drive is on the platform the program was built
// for, the categories, and examples (the manual pages give the same examples, each in a
// paragraph of its own).
std::string help_footer(HelpLanguage language);

// Puts the whole help of `app` into `language`: its description and footer, CLI11's labels
// and group names, and the help text of every option, positional and command, looked up
// by its English text. Call it once every option and command is added.
void set_help_language(CLI::App& app, HelpLanguage language);

}  // namespace chazhao
