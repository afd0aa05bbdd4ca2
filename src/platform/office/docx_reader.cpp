#include "platform/office/docx_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/extended_utf8.h"
#include "platform/office/office_budget.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/zip_package.h"
#include "platform/office/zip_relationships.h"

namespace chazhao {
namespace {

constexpr int none = -1;

// Paragraphs, text boxes or alternate content nested deeper than this are taken for a hostile
// file: each level keeps some state of its own, and a writer's boxes nest two or three deep.
constexpr std::size_t nesting_cap = 256;

// A paragraph being read, or a text box in one: text inside a box outside its paragraphs
// belongs to no paragraph.
struct Scope {
  int depth = 0;
  bool paragraph = false;
};

// The texts of finished paragraphs waiting for the paragraph they lie in to end: a text box's
// paragraphs come right after the paragraph that anchors the box.
struct Waiting {
  std::string texts;
  std::vector<std::size_t> lengths;

  void clear() {
    texts.clear();
    lengths.clear();
  }
};

// Alternate content offers the same content in several forms, of which one is read: the first
// that gives any text or paragraph. A writer puts what it wants read first (a text box as a
// drawing before the same box as a picture, a symbol of a newer vocabulary before the plain
// character), so the first choice is read where it tells anything, and a later choice or the
// fallback where the earlier ones are of a kind that tells nothing here.
struct Alternatives {
  int depth = 0;
  bool chosen = false;            // an earlier choice told something: the rest is skipped
  std::uint64_t told_before = 0;  // `told` as the branch being read began
};

struct DocxRead {
  const ParagraphFn* on_paragraph = nullptr;
  // Asked to stop, the read ends at the next paragraph: a part read whole is not looked at
  // chunk by chunk.
  const std::stop_token* stop = nullptr;

  bool saw_document = false;
  int depth = 0;
  int body_depth = none;  // inside w:body
  int skip_depth = none;  // a subtree whose text is no paragraph's
  int text_depth = none;  // inside w:t
  std::vector<Scope> scopes;
  std::vector<Alternatives> alternatives;
  // By nesting: the text of the open paragraph at each level, and the paragraphs of its text
  // boxes that wait for it. Kept from level to level and from paragraph to paragraph.
  std::vector<std::string> texts;
  std::vector<Waiting> waiting;
  std::size_t open_paragraphs = 0;
  // What the paragraphs open and waiting hold together, against the text cap: a paragraph and
  // its text boxes are gathered as one.
  std::size_t gathered = 0;
  // Grows with every paragraph begun and every byte of text: tells whether a branch of
  // alternate content told anything.
  std::uint64_t told = 0;
};

bool in_paragraph(const DocxRead& read) {
  return !read.scopes.empty() && read.scopes.back().paragraph;
}

bool append_text(DocxRead& read, std::string_view piece) {
  if (!in_paragraph(read)) return true;
  if (read.gathered + piece.size() > office_text_cap_bytes) return false;
  read.gathered += piece.size();
  read.told += piece.size();
  read.texts[read.open_paragraphs - 1].append(piece);
  return true;
}

bool holds_no_paragraph_text(std::string_view local) {
  // Properties (their w:tab are tab stops, their w:rPr a paragraph mark's deletion), deleted
  // and moved-away text, and ruby guide text.
  return local == "pPr" || local == "rPr" || local == "sdtPr" || local == "del" ||
         local == "moveFrom" || local == "rt";
}

// The local name of an attribute, whichever parser tells it: expat names a prefixed attribute
// "<URI> <local name>", the pass over plain parts by its prefix, "w:char".
std::string_view attribute_local_name(std::string_view name) {
  const auto space = name.rfind(xml_namespace_separator);
  if (space != std::string_view::npos) return name.substr(space + 1);
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The value of the one attribute with this local name, or nullptr where there is none or more
// than one: both parsers then tell the same, whatever the prefixes stand for.
const char* sole_attribute(const char** attributes, std::string_view local) {
  const char* value = nullptr;
  for (const char** at = attributes; *at != nullptr; at += 2) {
    if (attribute_local_name(at[0]) != local) continue;
    if (value != nullptr) return nullptr;
    value = at[1];
  }
  return value;
}

// The fonts that code their glyphs by a table of their own, not by Unicode: a code of theirs
// below U+0100 is a glyph of the font (the Symbol font's DA is a logical or, not an Ú).
bool is_symbol_font(std::string_view font) {
  return font == "Symbol" || font == "Wingdings" || font == "Wingdings 2" ||
         font == "Wingdings 3" || font == "Webdings" || font == "ZapfDingbats" ||
         font == "MT Extra";
}

// The text of a symbol (w:sym), whose w:char gives its code in hexadecimal: the character where
// the code is a Unicode character of text, nothing otherwise. A symbol font's glyphs are coded
// U+F000 to U+F0FF, private use, which stand for no character a user could type or search for
// (the same code is another glyph in each font), and some writers give them below U+0100 with
// the font's name; control codes are no text either.
std::string symbol_text(const char** attributes) {
  const char* code = sole_attribute(attributes, "char");
  if (code == nullptr || *code == '\0') return {};
  std::uint32_t c = 0;
  for (const char* digit = code; *digit != '\0'; ++digit) {
    const char d = *digit;
    std::uint32_t value = 0;
    if (d >= '0' && d <= '9') {
      value = static_cast<std::uint32_t>(d - '0');
    } else if ((d | 0x20) >= 'a' && (d | 0x20) <= 'f') {
      value = static_cast<std::uint32_t>((d | 0x20) - 'a' + 10);
    } else {
      return {};
    }
    c = c * 16 + value;
    if (c > 0x10FFFF) return {};
  }
  const char* font = sole_attribute(attributes, "font");
  const bool font_code =
      (c >= 0xF000 && c < 0xF100) || (c < 0x100 && font != nullptr && is_symbol_font(font));
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  const bool surrogate = c >= 0xD800 && c < 0xE000;
  const bool noncharacter = (c >= 0xFDD0 && c < 0xFDF0) || (c & 0xFFFE) == 0xFFFE;
  if (font_code || control || surrogate || noncharacter) return {};
  std::string text;
  append_extended_utf8(text, c);
  return text;
}

bool begin_paragraph(DocxRead& read, int depth) {
  if (read.scopes.size() >= nesting_cap) return false;
  read.scopes.push_back({depth, true});
  ++read.told;
  const std::size_t level = read.open_paragraphs++;
  if (read.texts.size() <= level) {
    read.texts.resize(level + 1);
    read.waiting.resize(level + 1);
  }
  read.texts[level].clear();
  read.waiting[level].clear();
  return true;
}

// A paragraph inside a text box waits, with the paragraphs of its own boxes after it, for the
// paragraph that anchors the box; one outside any is handed on, and those that wait for it.
bool end_paragraph(DocxRead& read) {
  read.scopes.pop_back();
  const std::size_t level = --read.open_paragraphs;
  std::string& text = read.texts[level];
  Waiting& waiting = read.waiting[level];
  if (level > 0) {
    Waiting& anchor = read.waiting[level - 1];
    anchor.texts.append(text);
    anchor.lengths.push_back(text.size());
    anchor.texts.append(waiting.texts);
    anchor.lengths.insert(anchor.lengths.end(), waiting.lengths.begin(), waiting.lengths.end());
    // Given back: what waits is held once, at the level it waits at.
    waiting = Waiting{};
    return true;
  }
  read.gathered = 0;
  if (read.stop->stop_requested()) return false;
  (*read.on_paragraph)(text);
  std::size_t at = 0;
  for (const std::size_t length : waiting.lengths) {
    if (read.stop->stop_requested()) return false;
    (*read.on_paragraph)(std::string_view(waiting.texts).substr(at, length));
    at += length;
  }
  return true;
}

// An element of the markup compatibility vocabulary: alternate content and its branches.
bool start_compatibility(DocxRead& read, std::string_view local, int depth) {
  if (local == "AlternateContent") {
    if (read.alternatives.size() >= nesting_cap) return false;
    read.alternatives.push_back({depth, false, 0});
    return true;
  }
  if (read.alternatives.empty() || read.alternatives.back().depth != depth - 1) return true;
  Alternatives& alternatives = read.alternatives.back();
  if (local != "Choice" && local != "Fallback") return true;
  if (alternatives.chosen) {
    read.skip_depth = depth;
  } else {
    alternatives.told_before = read.told;
  }
  return true;
}

bool xml_start(DocxRead& read, const XmlName& name, const char** attributes) {
  const int depth = ++read.depth;
  if (read.skip_depth != none) return true;
  const bool word = name.vocabulary == XmlVocabulary::wordprocessing;
  const std::string_view local = word ? name.local : std::string_view();

  if (depth == 1) {
    read.saw_document = word && local == "document";
    return true;
  }
  if (read.body_depth == none) {
    // Only the body holds paragraphs: what else the document holds (its background) is skipped.
    if (depth == 2 && local == "body") {
      read.body_depth = depth;
    } else {
      read.skip_depth = depth;
    }
    return true;
  }
  if (!word) {
    if (name.uri == markup_compatibility_uri) return start_compatibility(read, name.local, depth);
    return true;
  }
  if (local == "p") {
    return begin_paragraph(read, depth);
  } else if (local == "txbxContent") {
    if (read.scopes.size() >= nesting_cap) return false;
    read.scopes.push_back({depth, false});
  } else if (!in_paragraph(read)) {
    if (holds_no_paragraph_text(local)) read.skip_depth = depth;
  } else if (local == "t") {
    read.text_depth = depth;
  } else if (local == "tab") {
    return append_text(read, "\t");
  } else if (local == "br" || local == "cr") {
    return append_text(read, "\n");
  } else if (local == "noBreakHyphen") {
    return append_text(read, "-");
  } else if (local == "sym") {
    return append_text(read, symbol_text(attributes));
  } else if (holds_no_paragraph_text(local)) {
    read.skip_depth = depth;
  }
  // A soft hyphen (w:softHyphen) shows only where a line breaks at it: it is no text.
  return true;
}

bool xml_end(DocxRead& read) {
  const int depth = read.depth--;
  if (read.skip_depth != none) {
    if (read.skip_depth == depth) read.skip_depth = none;
    return true;
  }
  if (read.text_depth == depth) {
    read.text_depth = none;
  } else if (!read.scopes.empty() && read.scopes.back().depth == depth) {
    if (read.scopes.back().paragraph) return end_paragraph(read);
    read.scopes.pop_back();
  } else if (!read.alternatives.empty()) {
    Alternatives& alternatives = read.alternatives.back();
    if (alternatives.depth == depth) {
      read.alternatives.pop_back();
    } else if (alternatives.depth == depth - 1 && read.told != alternatives.told_before) {
      alternatives.chosen = true;
    }
  } else if (read.body_depth == depth) {
    read.body_depth = none;
  }
  return true;
}

bool xml_text(DocxRead& read, std::string_view data) {
  if (read.text_depth == none || read.skip_depth != none) return true;
  return append_text(read, data);
}

std::optional<std::string> main_part(const ZipPackage& package, OfficeScratch& scratch) {
  return main_part_of(package, "word/document.xml", scratch);
}

bool read_docx(const std::optional<ZipPackage>& package, const std::optional<std::string>& main,
               const ParagraphFn& on_paragraph, OfficeScratch& scratch) {
  if (!package || !main) return false;
  DocxRead read;
  read.on_paragraph = &on_paragraph;
  read.stop = &package->stop;
  return read_xml_part(*package, *main, xml_events_of(read), scratch) && read.saw_document;
}

}  // namespace

bool read_docx_file(const std::filesystem::path& file, const ParagraphFn& on_paragraph,
                    OfficeScratch& scratch, std::stop_token stop) {
  OfficeFile<std::string> opened;
  const bool open = open_office_file(
      opened, file, stop, scratch,
      [&](const ZipPackage& package) { return main_part(package, scratch); },
      [](const ZipPackage& package, const std::string& main) {
        // The paragraph being read, with the paragraphs of its text boxes, is bounded by the
        // part's text.
        return package.bytes_size + part_read_bytes(zip_part_size(package, main).value_or(0));
      });
  if (!open) return false;
  const bool read = read_docx(opened.package, opened.plan, on_paragraph, scratch);
  close_office_file(opened, scratch);
  return read;
}

bool read_docx_bytes(std::span<const char> bytes, const ParagraphFn& on_paragraph,
                     OfficeScratch& scratch) {
  const std::optional<ZipPackage> package = open_zip_bytes(bytes);
  const auto main = package ? main_part(*package, scratch) : std::nullopt;
  return read_docx(package, main, on_paragraph, scratch);
}

}  // namespace chazhao
