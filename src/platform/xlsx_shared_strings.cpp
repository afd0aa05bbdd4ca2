/*
 * Collects the shared strings of a workbook while expat streams the part. The start and end
 * handlers track which elements are open, the character handler appends text in between, and all
 * strings end up back to back in one buffer with a list of their ends.
 */
#include "platform/xlsx_shared_strings.h"

#include "platform/xml_office_namespaces.h"
#include "platform/xml_stream.h"

namespace chazhao {
namespace {

constexpr int none = -1;

// Each depth field holds the level at which its element opened, or none; the root is level 1. An
// end tag is matched by level alone, so depth must be counted for ignored elements too.
struct StringsRead {
  SharedStrings strings;
  int depth = 0;
  int item_depth = none;      // the open si
  int phonetic_depth = none;  // an rPh inside it
  int text_depth = none;      // a t inside it
};

StringsRead& state_of(XML_Parser parser) {
  return *static_cast<StringsRead*>(XML_GetUserData(parser));
}

void on_start(void* user, const XML_Char* name, const XML_Char**) {
  auto parser = static_cast<XML_Parser>(user);
  StringsRead& read = state_of(parser);
  const int depth = ++read.depth;
  // Inside a phonetic run nothing is opened, so a t there adds no text.
  if (read.phonetic_depth != none) return;
  const char* local_name = spreadsheet_local_name(name);
  if (local_name == nullptr) return;
  const std::string_view local(local_name);
  if (read.item_depth == none) {
    // Only an si directly under the root starts a string.
    if (local == "si" && depth == 2) {
      if (read.strings.size() >= shared_strings_cap_count) return stop_xml_parser(parser);
      read.item_depth = depth;
    }
  } else if (local == "rPh") {
    read.phonetic_depth = depth;
  } else if (local == "t") {
    read.text_depth = depth;
  }
}

void on_end(void* user, const XML_Char*) {
  auto parser = static_cast<XML_Parser>(user);
  StringsRead& read = state_of(parser);
  const int depth = read.depth--;
  if (read.phonetic_depth == depth) {
    read.phonetic_depth = none;
  } else if (read.text_depth == depth) {
    read.text_depth = none;
  } else if (read.item_depth == depth) {
    read.item_depth = none;
    // Strings "ab" and "c" give ends 2 and 3. An empty si repeats the previous end, so later
    // strings keep their index.
    read.strings.ends.push_back(static_cast<std::uint32_t>(read.strings.text.size()));
  }
}

void on_characters(void* user, const XML_Char* data, int length) {
  auto parser = static_cast<XML_Parser>(user);
  StringsRead& read = state_of(parser);
  // This also drops the white space between elements.
  if (read.text_depth == none || read.phonetic_depth != none) return;
  if (read.strings.text.size() + static_cast<std::size_t>(length) > shared_strings_cap_bytes) {
    return stop_xml_parser(parser);
  }
  // Expat may deliver one text in several pieces, and a rich string has several t elements, so
  // text is appended until the si closes.
  read.strings.text.append(data, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<SharedStrings> read_shared_strings(const ZipPackage& package, std::string_view part) {
  XmlParserPtr parser = make_xml_parser();
  if (!parser) return std::nullopt;
  StringsRead read;
  // The handlers find their state through this pointer, so read must outlive the parse.
  XML_SetUserData(parser.get(), &read);
  XML_SetElementHandler(parser.get(), xml_guarded<on_start>, xml_guarded<on_end>);
  XML_SetCharacterDataHandler(parser.get(), xml_guarded<on_characters>);
  if (!parse_zip_part(package, part, parser.get())) return std::nullopt;
  return std::move(read.strings);
}

}  // namespace chazhao
