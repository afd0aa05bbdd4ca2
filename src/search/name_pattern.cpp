#include "search/name_pattern.h"

#include <cstdint>
#include <new>
#include <utility>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "search/lowercase.h"

namespace chazhao {

struct NamePattern {
  pcre2_code* code = nullptr;
  bool jit = false;
  std::optional<std::string> literal;
  std::shared_ptr<const NamePattern> shared_code;  // the owner of `code`, when not this one

  NamePattern() = default;
  NamePattern(const NamePattern&) = delete;
  NamePattern& operator=(const NamePattern&) = delete;
  ~NamePattern() {
    if (!shared_code) pcre2_code_free(code);
  }
};

namespace {

// The characters that mean more than themselves in a pattern (without the extended option,
// white space and # are plain).
bool is_literal(std::string_view pattern) {
  return pattern.find_first_of("\\^$.|?*+()[]{}") == std::string_view::npos;
}

std::size_t characters_before(std::string_view text, std::size_t bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

std::variant<std::shared_ptr<const NamePattern>, PatternError> compile_name_pattern(
    std::string_view pattern, bool caseless) {
  // Names keep bytes that are not UTF-8 as lone surrogates: those match nothing instead of
  // making the whole name unmatchable.
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (caseless) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    return PatternError{characters_before(pattern, offset), reinterpret_cast<const char*>(message)};
  }
  auto compiled = std::make_shared<NamePattern>();
  compiled->code = code;
  // Without JIT (a build or a system that has none) the interpreter matches the same.
  compiled->jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
  if (!caseless && is_literal(pattern)) compiled->literal = std::string(pattern);
  return std::shared_ptr<const NamePattern>(std::move(compiled));
}

const std::optional<std::string>& literal_text(const NamePattern& pattern) {
  return pattern.literal;
}

std::shared_ptr<const NamePattern> without_literal(
    const std::shared_ptr<const NamePattern>& pattern) {
  auto general = std::make_shared<NamePattern>();
  general->code = pattern->code;
  general->jit = pattern->jit;
  // Keeps the compiled code alive as long as this view of it.
  general->shared_code = pattern->shared_code ? pattern->shared_code : pattern;
  return general;
}

// What the interpreter may take for one match: a paragraph that needs more matches nothing.
constexpr std::uint32_t match_heap_kib = 64 << 10;

PatternMatcher::PatternMatcher(const NamePattern& pattern)
    : pattern_(&pattern),
      match_data_(pcre2_match_data_create_from_pattern(pattern_->code, nullptr)),
      context_(pcre2_match_context_create(nullptr)) {
  if (context_ != nullptr) {
    pcre2_set_heap_limit(static_cast<pcre2_match_context*>(context_), match_heap_kib);
  }
}

PatternMatcher::PatternMatcher(PatternMatcher&& other) noexcept
    : pattern_(other.pattern_),
      match_data_(other.match_data_),
      context_(other.context_),
      lowered_(std::move(other.lowered_)) {
  other.match_data_ = nullptr;
  other.context_ = nullptr;
}

PatternMatcher& PatternMatcher::operator=(PatternMatcher&& other) noexcept {
  std::swap(pattern_, other.pattern_);
  std::swap(match_data_, other.match_data_);
  std::swap(context_, other.context_);
  std::swap(lowered_, other.lowered_);
  return *this;
}

PatternMatcher::~PatternMatcher() {
  pcre2_match_data_free(static_cast<pcre2_match_data*>(match_data_));
  pcre2_match_context_free(static_cast<pcre2_match_context*>(context_));
}

std::optional<std::pair<std::size_t, std::size_t>> PatternMatcher::find(std::string_view lowered) {
  auto* data = static_cast<pcre2_match_data*>(match_data_);
  if (data == nullptr || context_ == nullptr) throw std::bad_alloc();
  const auto subject = reinterpret_cast<PCRE2_SPTR>(lowered.data());
  int found = PCRE2_ERROR_JIT_STACKLIMIT;
  if (pattern_->jit) {
    found = pcre2_jit_match(pattern_->code, subject, lowered.size(), 0, 0, data, nullptr);
  }
  // Without JIT, or where a pattern needs more than the JIT's own stack, the interpreter
  // (which keeps its backtracking on the heap, up to a bound) decides.
  if (found == PCRE2_ERROR_JIT_STACKLIMIT) {
    found = pcre2_match(pattern_->code, subject, lowered.size(), 0, PCRE2_NO_JIT, data,
                        static_cast<pcre2_match_context*>(context_));
  }
  if (found == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
  if (found < 0) return std::nullopt;
  const PCRE2_SIZE* range = pcre2_get_ovector_pointer(data);
  return std::pair<std::size_t, std::size_t>{range[0], range[1]};
}

}  // namespace chazhao

namespace chazhao {

bool PatternMatcher::matches_lower_case_of(std::string_view text) {
  lowered_.clear();
  append_lower_full(text, lowered_);
  return matches(lowered_);
}

}  // namespace chazhao
