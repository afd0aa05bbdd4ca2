#include "search/match_span.h"

#include "platform/extended_utf8.h"
#include "search/text_match.h"

namespace chazhao {

std::optional<TextSpan> first_match_in(std::string_view text, std::string_view query,
                                       PatternMatcher* matcher) {
  const std::string lowered = to_lower_full(text);
  std::size_t low_begin = 0;
  std::size_t low_end = 0;
  if (matcher != nullptr) {
    const auto found = matcher->find(lowered);
    if (!found) return std::nullopt;
    low_begin = found->first;
    low_end = found->second;
  } else {
    if (query.empty()) return std::nullopt;
    low_begin = lowered.find(query);
    if (low_begin == std::string::npos) return std::nullopt;
    low_end = low_begin + query.size();
  }
  if (low_begin == low_end) return std::nullopt;
  // Each character lower-cases to the same number of bytes wherever it stands (the one rule
  // of context, the final sigma, chooses between two letters of two bytes each), so the
  // lower-case form of a character alone says where its own lies in the whole.
  std::optional<TextSpan> span;
  std::size_t low = 0;
  for (std::size_t at = 0; at < text.size();) {
    const ExtendedUtf8Character c = decode_extended_utf8(text, at);
    const std::size_t length = c.length == 0 ? 1 : c.length;
    const std::size_t low_length = to_lower_full(text.substr(at, length)).size();
    if (!span && low + low_length > low_begin) span = TextSpan{at, text.size()};
    at += length;
    low += low_length;
    if (span && low >= low_end) {
      span->end = at;
      break;
    }
  }
  return span;
}

}  // namespace chazhao
