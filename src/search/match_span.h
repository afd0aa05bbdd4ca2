#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "search/name_pattern.h"

namespace chazhao {

// Where a passing text holds what it passed on, in its own bytes, for showing the match.
struct TextSpan {
  std::size_t begin;
  std::size_t end;
};

// The bytes of `text` whose lower-case form holds the first occurrence of `query` there, or
// with a matcher, its first match; nullopt where there is none or it is empty. A character
// whose lower-case form the match only partly covers is wholly in the span.
std::optional<TextSpan> first_match_in(std::string_view text, std::string_view query,
                                       PatternMatcher* matcher);

}  // namespace chazhao
