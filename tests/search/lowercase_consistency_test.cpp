#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "search/text_match.h"

namespace chazhao {
namespace {

// Random names built from pieces that exercise the special cases, broken bytes among them.
std::string random_name(std::mt19937& rng) {
  static const std::string_view pieces[] = {
      "A",          "z",      "Q", "Σ", "σ",    "İ",    "ß",    "中",
      "'",          "\u0308", ".", " ", "\xFF", "\xC3", "\x80", "\xED\xA0\x80",
      "\U00010400", "\u212A",
  };
  std::string name;
  const auto count = rng() % 8;
  for (unsigned i = 0; i < count; ++i) name += pieces[rng() % std::size(pieces)];
  return name;
}

// The in-place ASCII search and the early exits must agree with searching the lower-case form.
TEST(LowercaseConsistency, ContainsAgreesWithSearchingTheLowerCaseForm) {
  static const std::string_view queries[] = {
      "a",  "z",  "q",    "σ", "ς",    "i\u0307", "ß", "中", "za", "az",
      "ςa", "ς.", "\xFF", ".", "\xC3", "a'",      "𐐨", "k",  "Σ",  "A",
  };
  std::mt19937 rng(20240601);
  for (int i = 0; i < 20000; ++i) {
    const std::string name = random_name(rng);
    const std::string lowered = to_lower_full(name);
    ASSERT_TRUE(contains_lowercased(name, lowered)) << name;
    for (const auto query : queries) {
      ASSERT_EQ(contains_lowercased(name, query), lowered.find(query) != std::string::npos)
          << "name \"" << name << "\" query \"" << query << "\"";
    }
  }
}

// Long names through the eight-byte search: every offset and length, bytes that differ from
// a letter only in the 0x20 bit (@ and `, [ and {), and queries cut from the names themselves.
TEST(LowercaseConsistency, LongNamesAgreeWithSearchingTheLowerCaseForm) {
  static const char alphabet[] = "aAbBnN@`[{_.0\x7F\xC3\xA9";
  std::mt19937 rng(99);
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    const auto length = rng() % 40;
    for (unsigned k = 0; k < length; ++k) name += alphabet[rng() % (sizeof alphabet - 1)];
    const std::string lowered = to_lower_full(name);
    std::string query = lowered.substr(rng() % (lowered.size() + 1), 1 + rng() % 4);
    if (rng() % 3 == 0 && !query.empty()) query[rng() % query.size()] = alphabet[rng() % 7];
    ASSERT_EQ(contains_lowercased(name, query), lowered.find(query) != std::string::npos)
        << "name \"" << name << "\" query \"" << query << "\"";
  }
}

// The lower-case form is its own lower-case form: nothing it produces lower-cases again, and
// broken bytes never join their neighbours into new characters.
TEST(LowercaseConsistency, LowerCaseFormIsStable) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string lowered = to_lower_full(random_name(rng));
    ASSERT_EQ(to_lower_full(lowered), lowered);
  }
}

}  // namespace
}  // namespace chazhao
