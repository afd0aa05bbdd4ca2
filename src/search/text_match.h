#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// Unicode's full default lower-case mapping (special cases such as İ -> i + U+0307, and the
// Final_Sigma rule). Unpaired surrogates in their three-byte form pass through unchanged.
std::string to_lower_full(std::string_view text);

// True when `query`, exactly as typed, occurs in the lower-case form of `candidate`.
// The query is never lower-cased or trimmed: an empty query passes every candidate.
bool contains_lowercased(std::string_view candidate, std::string_view query);

// The part from the last "." to the end, provided some character before that dot is not a
// "."; otherwise empty (no extension). a.tar.gz -> .gz, .jpg -> "", "a." -> ".".
std::string_view extension_of(std::string_view name);
// extension_of(name) in lower-case form.
std::string lower_extension(std::string_view name);

// dirpath + "/" + name, as they stand: C:/ and a give C://a.
std::string result_path(std::string_view dirpath, std::string_view name);

}  // namespace chazhao
