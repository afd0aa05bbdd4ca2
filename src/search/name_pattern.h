#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace chazhao {

// A regular expression (PCRE2, UTF mode, Unicode properties for \w, \d and \b), compiled once
// for a whole search and matched against lower-case forms. With `caseless`, letters match
// without regard to case, so a pattern holding capitals can still match.
struct NamePattern;

struct PatternError {
  std::size_t offset;  // in characters from the start of the pattern
  std::string message;
};

std::variant<std::shared_ptr<const NamePattern>, PatternError> compile_name_pattern(
    std::string_view pattern, bool caseless);

// The text a pattern stands for when it holds no character that means more than itself
// (and is not caseless): then "it matches the lower-case form" is "the lower-case form holds
// this text", which the plain searches answer far faster. nullopt otherwise.
const std::optional<std::string>& literal_text(const NamePattern& pattern);

// The same pattern without its literal text: matched by PCRE2 whatever it holds (the tests
// hold the two ways equal).
std::shared_ptr<const NamePattern> without_literal(
    const std::shared_ptr<const NamePattern>& pattern);

// What one thread needs to match a pattern (PCRE2's match data), made once per worker.
class PatternMatcher {
 public:
  // The pattern outlives the matcher.
  explicit PatternMatcher(const NamePattern& pattern);
  PatternMatcher(PatternMatcher&& other) noexcept;
  PatternMatcher& operator=(PatternMatcher&& other) noexcept;
  PatternMatcher(const PatternMatcher&) = delete;
  PatternMatcher& operator=(const PatternMatcher&) = delete;
  ~PatternMatcher();

  // Where the pattern first matches in `lowered` (begin and end in bytes), nullopt where it
  // does not. Bytes that are not UTF-8 (kept name bytes, lone surrogates) match nothing.
  std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view lowered);
  bool matches(std::string_view lowered) { return find(lowered).has_value(); }
  // Whether it matches the lower-case form of `text`.
  bool matches_lower_case_of(std::string_view text);

 private:
  const NamePattern* pattern_;
  void* match_data_ = nullptr;
  void* context_ = nullptr;  // the interpreter's bound
  std::string lowered_;      // for matches_lower_case_of
};

}  // namespace chazhao
