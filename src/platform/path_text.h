#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace chazhao {

// Program text is UTF-8 in which an unpaired UTF-16 surrogate (U+D800..U+DFFF) is kept in
// its three-byte form. These convert at the program's edges.

// A Linux file name's bytes to program text: bytes that are not valid UTF-8 become
// U+DC80..U+DCFF one by one; the bytes that Windows forbids in names keep its model the same
// way: a backslash (which Windows paths use as a separator) becomes U+DC5C and a control byte
// 0x01..0x1F becomes U+DC01..U+DC1F. Everything else stays as it is.
std::string name_from_bytes(std::string_view bytes);
// Whether name_from_bytes(bytes) is `bytes` as they stand: plain ASCII with no backslash and
// no control byte. A listing copies such names straight.
bool name_needs_no_mapping(std::string_view bytes);
// The inverse: program text back to the exact bytes of the name.
std::string bytes_from_name(std::string_view name);

// Program text to a path the file system takes, and back.
std::filesystem::path path_from_text(std::string_view text);
std::string text_from_path(const std::filesystem::path& path);

}  // namespace chazhao
