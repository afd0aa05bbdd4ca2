#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <stop_token>
#include <string_view>

namespace chazhao {

struct OfficeScratch;

// Receives the text of each body paragraph, in document order. Runs are joined in order,
// including those inside hyperlinks, insertions, smart tags, simple fields and content
// controls; a tab is "\t", a line or carriage break "\n"; deleted text is left out. Paragraphs
// inside tables, text boxes, headers and footers are not body paragraphs.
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
