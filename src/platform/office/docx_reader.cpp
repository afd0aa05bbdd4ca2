#include "platform/office/docx_reader.h"

#include <string>
#include <vector>

#include "platform/office/office_budget.h"
#include "platform/office/xml_events.h"
#include "platform/office/xml_office_namespaces.h"
#include "platform/office/zip_package.h"
#include "platform/office/zip_relationships.h"

namespace chazhao {
namespace {

constexpr int none = -1;

struct DocxRead {
  const ParagraphFn* on_paragraph = nullptr;
  // Asked to stop, the read ends at the next paragraph: a part read whole is not looked at
  // chunk by chunk.
  const std::stop_token* stop = nullptr;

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

bool append_text(DocxRead& read, std::string_view piece) {
  if (read.text.size() + piece.size() > office_text_cap_bytes) return false;
  read.text.append(piece);
  return true;
}

bool holds_no_paragraph_text(std::string_view local) {
  // Properties (their w:tab are tab stops), deleted and moved-away text, text boxes anchored in
  // the paragraph, and ruby guide text.
  return local == "pPr" || local == "rPr" || local == "del" || local == "moveFrom" ||
         local == "txbxContent" || local == "rt";
}

bool xml_start(DocxRead& read, const XmlName& name, const char**) {
  const int depth = ++read.depth;
  if (read.skip_depth != none) return true;
  const bool word = name.vocabulary == XmlVocabulary::wordprocessing;
  const std::string_view local = word ? name.local : std::string_view();

  if (depth == 1) {
    read.saw_document = word && local == "document";
    return true;
  }
  if (read.paragraph_depth == none) {
    if (!word) return true;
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
    return true;
  }
  if (!word) {
    // Alternate content repeats its choice in a fallback; the choice is read.
    if (name.uri == markup_compatibility_uri && name.local == "Fallback") read.skip_depth = depth;
    return true;
  }
  if (local == "t") {
    read.text_depth = depth;
  } else if (local == "tab") {
    return append_text(read, "\t");
  } else if (local == "br" || local == "cr") {
    return append_text(read, "\n");
  } else if (holds_no_paragraph_text(local)) {
    read.skip_depth = depth;
  }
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
  } else if (read.paragraph_depth == depth) {
    read.paragraph_depth = none;
    if (read.stop->stop_requested()) return false;
    (*read.on_paragraph)(read.text);
  } else if (!read.containers.empty() && read.containers.back() == depth) {
    read.containers.pop_back();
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
        // The paragraph being read is bounded by the part's text.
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
