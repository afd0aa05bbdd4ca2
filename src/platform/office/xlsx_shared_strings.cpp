/*
 * Collects the string table's texts into one buffer, with each item's end offset, as the XML
 * events arrive. The start, end and text handlers share one StringsRead, whose depth fields tell
 * which element is open and whether text counts. The table is returned only when the part was read
 * successfully.
 */
#include "platform/office/xlsx_shared_strings.h"

#include "platform/office/xlsx_text_escapes.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"

namespace chazhao {
namespace {

constexpr int none = -1;

struct StringsRead {
  SharedStrings strings;
  int depth = 0;
  int item_depth = none;       // the open si
  int phonetic_depth = none;   // an rPh inside it
  int text_depth = none;       // a t inside it
  std::size_t text_begin = 0;  // where the t's text begins, its escapes decoded as it ends
};

bool xml_start(StringsRead& read, const XmlName& name, const char**) {
  const int depth = ++read.depth;
  // Depth is counted first even in here, so that xml_end can recognise the rPh's own end; a t
  // within it never opens.
  if (read.phonetic_depth != none) return true;
  if (name.vocabulary != XmlVocabulary::spreadsheet) return true;
  const std::string_view local = name.local;
  if (read.item_depth == none) {
    if (local == "si" && depth == 2) {
      if (read.strings.size() >= shared_strings_cap_count) return false;
      read.item_depth = depth;
    }
  } else if (local == "rPh") {
    read.phonetic_depth = depth;
  } else if (local == "t") {
    read.text_depth = depth;
    read.text_begin = read.strings.text.size();
  }
  return true;
}

bool xml_end(StringsRead& read) {
  const int depth = read.depth--;
  if (read.phonetic_depth == depth) {
    read.phonetic_depth = none;
  } else if (read.text_depth == depth) {
    read.text_depth = none;
    // Decoding waits for the t's end because an escape may be split between two text events.
    decode_text_escapes(read.strings.text, read.text_begin);
  } else if (read.item_depth == depth) {
    read.item_depth = none;
    // An item without text gets an end too, which keeps later indexes right: ab, an empty item and
    // c give 2, 2, 3.
    read.strings.ends.push_back(static_cast<std::uint32_t>(read.strings.text.size()));
  }
  return true;
}

bool xml_text(StringsRead& read, std::string_view data) {
  if (read.text_depth == none || read.phonetic_depth != none) return true;
  if (read.strings.text.size() + data.size() > shared_strings_cap_bytes) return false;
  read.strings.text.append(data);
  return true;
}

}  // namespace

std::optional<SharedStrings> read_shared_strings(const ZipPackage& package, std::string_view part,
                                                 OfficeScratch& scratch) {
  StringsRead read;
  if (!read_xml_part(package, part, xml_events_of(read), scratch)) return std::nullopt;
  return std::move(read.strings);
}

}  // namespace chazhao
