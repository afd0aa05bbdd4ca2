#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>

namespace chazhao {

struct OfficeScratch;

// Receives the text of each paragraph of the document's body, in document order: those in table
// cells (nested tables too) as they come, row by row and cell by cell, and those of a text box
// right after the paragraph that anchors it (the paragraphs of a box in a box after theirs).
// Runs are joined in order, including those inside hyperlinks, insertions, smart tags, simple
// fields and content controls; a tab is "\t", a line or carriage break "\n", a non-breaking
// hyphen "-"; a soft hyphen is nothing, and a symbol is its character where its code is one of
// Unicode text (not a symbol font's own code, U+F000 to U+F0FF); deleted text is left out. Of
// alternate content the first form that tells any text or paragraph is read. Headers, footers,
// notes and comments are not the body.
using ParagraphFn = std::function<void(std::string_view text)>;

// False when the document cannot be read: not a zip, damaged, encrypted, its main part
// missing or outside the package, a DOCTYPE, a paragraph beyond the text cap. Paragraphs
// handed on before the failure stay handed on.
// Asked to stop, the read ends soon after as a failed one. What the read keeps for the next
// one is the scratch's (see office_scratch.h).
bool read_docx_file(const std::filesystem::path& file, const ParagraphFn& on_paragraph,
                    OfficeScratch& scratch, std::stop_token stop = {});
bool read_docx_bytes(std::span<const char> bytes, const ParagraphFn& on_paragraph,
                     OfficeScratch& scratch);

}  // namespace chazhao
