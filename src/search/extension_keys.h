#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/name_scan.h"

namespace chazhao {

// An extension of at most seven bytes, all ASCII, as one word: its bytes lower-cased (first
// byte lowest) and its length in the top byte. A category's members become such keys once,
// so that testing a name is a few compares of words.
using ExtensionKey = std::uint64_t;

// The key of `extension`; nullopt when it is longer than seven bytes or not all ASCII.
std::optional<ExtensionKey> key_of(std::string_view extension);

// The key of extension_of(name), read from the last eight bytes of the name at once; nullopt
// where that does not settle it (a short name, no dot among those bytes, a name that starts
// with a dot, an extension outside ASCII), which the caller then works out in full.
std::optional<ExtensionKey> quick_extension_key(std::string_view name);

// The keys of a category's members that an extension in ASCII can equal: an ASCII extension
// lowers to ASCII, so only members of up to seven plain bytes, already lower-case.
std::vector<ExtensionKey> member_keys(std::span<const std::string_view> members);

// Whether `name` passes the scan's extension rule, with `members` the member_keys of
// scan.extensions; `extension` is room the test may use.
bool extension_kept(std::string_view name, const NameScan& scan,
                    const std::vector<ExtensionKey>& members, std::string& extension);

}  // namespace chazhao
