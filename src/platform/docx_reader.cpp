/*
 * Streams the main document part of a docx package through an expat parser and hands over the text
 * of each body paragraph as it closes. The handlers share one DocxRead, reached through the
 * parser's user data: on_start marks the depth where a paragraph, text element or skipped subtree
 * opens, on_characters appends only while the marks allow it, and on_end clears the mark whose
 * depth it meets. Paragraphs may already have been handed over when a read ends in false.
 */
#include "platform/docx_reader.h"

#include <string>
#include <vector>

#include "platform/xml_office_namespaces.h"
#include "platform/xml_stream.h"
#include "platform/zip_package.h"
#include "platform/zip_relationships.h"

namespace chazhao {
namespace {

constexpr int none = -1;

// Depths count the open elements, with the root at 1. Each mark holds the depth of the element
// that set it, so its end tag is found by depth alone.
struct DocxRead {
  const ParagraphFn* on_paragraph = nullptr;
  bool saw_document = false;
  int depth = 0;
  // Depths of the elements whose children are body paragraphs: w:body, and the content
  // controls and custom XML blocks that wrap paragraphs at body level.
  std::vector<int> containers;
  int paragraph_depth = none;  // the open body paragraph
  int skip_depth = none;       // a subtree whose text is not the paragraph's
  int text_depth = none;       // inside w:t
  std::string text;
};

DocxRead& state_of(XML_Parser parser) {
  return *static_cast<DocxRead*>(XML_GetUserData(parser));
}

void append_text(XML_Parser parser, DocxRead& read, std::string_view piece) {
  // The cap is per paragraph, as on_start clears the text for each one; a piece that would pass it
  // is left out and parsing stops.
  if (read.text.size() + piece.size() > office_text_cap_bytes) return stop_xml_parser(parser);
  read.text.append(piece);
}

bool holds_no_paragraph_text(std::string_view local) {
  // Properties (their w:tab are tab stops), deleted and moved-away text, text boxes anchored in
  // the paragraph, and ruby guide text.
  return local == "pPr" || local == "rPr" || local == "del" || local == "moveFrom" ||
         local == "txbxContent" || local == "rt";
}

void on_start(void* user, const XML_Char* name, const XML_Char**) {
  auto parser = static_cast<XML_Parser>(user);
  DocxRead& read = state_of(parser);
  // Counted before the skip test, so that on_end stays in step inside skipped subtrees.
  const int depth = ++read.depth;
  if (read.skip_depth != none) return;
  const char* local_name = wordprocessing_local_name(name);
  const bool word = local_name != nullptr;
  const std::string_view local = word ? std::string_view(local_name) : std::string_view();

  if (depth == 1) {
    read.saw_document = word && local == "document";
    return;
  }
  if (read.paragraph_depth == none) {
    if (!word) return;
    // With w:body at 2, w:sdt at 3 and w:sdtContent at 4, a w:p at 5 is taken, since the last
    // container is at 5 - 1. A table is no container: a paragraph in its cell, at 6 under a table
    // at 3, finds 2 as the last container and is passed over.
    if (depth == 2 && local == "body") {
      read.containers.push_back(depth);
    } else if (!read.containers.empty() && read.containers.back() == depth - 1) {
      if (local == "p") {
        read.paragraph_depth = depth;
        read.text.clear();
      } else if (local == "sdt" || local == "sdtContent" || local == "customXml") {
        read.containers.push_back(depth);
      }
    }
    return;
  }
  if (!word) {
    // Alternate content repeats its choice in a fallback; the choice is read.
    const XmlName element = split_xml_name(name);
    if (element.uri == markup_compatibility_uri && element.local == "Fallback") {
      read.skip_depth = depth;
    }
    // Other foreign elements leave no mark, so Word elements inside them still add to the
    // paragraph.
    return;
  }
  if (local == "t") {
    read.text_depth = depth;
  } else if (local == "tab") {
    append_text(parser, read, "\t");
  } else if (local == "br" || local == "cr") {
    append_text(parser, read, "\n");
  } else if (holds_no_paragraph_text(local)) {
    read.skip_depth = depth;
  }
}

void on_end(void* user, const XML_Char*) {
  auto parser = static_cast<XML_Parser>(user);
  DocxRead& read = state_of(parser);
  // The value before the decrement is the depth on_start gave this element.
  const int depth = read.depth--;
  if (read.skip_depth != none) {
    if (read.skip_depth == depth) read.skip_depth = none;
    return;
  }
  if (read.text_depth == depth) {
    read.text_depth = none;
  } else if (read.paragraph_depth == depth) {
    // An empty paragraph is handed over too, as empty text.
    read.paragraph_depth = none;
    (*read.on_paragraph)(read.text);
  } else if (!read.containers.empty() && read.containers.back() == depth) {
    read.containers.pop_back();
  }
}

void on_characters(void* user, const XML_Char* data, int length) {
  auto parser = static_cast<XML_Parser>(user);
  DocxRead& read = state_of(parser);
  if (read.text_depth == none || read.skip_depth != none) return;
  append_text(parser, read, std::string_view(data, static_cast<std::size_t>(length)));
}

bool read_docx(const std::optional<ZipPackage>& package, const ParagraphFn& on_paragraph) {
  if (!package) return false;
  const auto main = main_part_of(*package, "word/document.xml");
  if (!main) return false;
  XmlParserPtr parser = make_xml_parser();
  if (!parser) return false;
  DocxRead read;
  read.on_paragraph = &on_paragraph;
  XML_SetUserData(parser.get(), &read);
  XML_SetElementHandler(parser.get(), xml_guarded<on_start>, xml_guarded<on_end>);
  XML_SetCharacterDataHandler(parser.get(), xml_guarded<on_characters>);
  // A part that parses well but has another root still gives false.
  return parse_zip_part(*package, *main, parser.get()) && read.saw_document;
}

}  // namespace

bool read_docx_file(const std::filesystem::path& file, const ParagraphFn& on_paragraph,
                    std::stop_token stop) {
  std::optional<ZipPackage> package = open_zip_file(file);
  if (package) package->stop = std::move(stop);
  return read_docx(package, on_paragraph);
}

bool read_docx_bytes(std::span<const char> bytes, const ParagraphFn& on_paragraph) {
  return read_docx(open_zip_bytes(bytes), on_paragraph);
}

}  // namespace chazhao
