/*
 * Packs the results of one file into a shared arena and cuts them out again by index. The views
 * handed back point into the ContentResults, so adding another result can invalidate them.
 */
#include "search/content_results.h"

#include <limits>

namespace chazhao {

void add_content_result(ContentResults& results, std::string_view sheet, std::string_view address,
                        std::string_view text) {
  // Only the last name is compared: sheets A, A, B, A make three entries.
  if (results.sheets.empty() || results.sheets.back() != sheet) results.sheets.emplace_back(sheet);
  // Addresses are column letters and a row number: a few bytes, never near the limit.
  if (address.size() > std::numeric_limits<std::uint8_t>::max()) {
    address = address.substr(0, std::numeric_limits<std::uint8_t>::max());
  }
  results.arena.append(address);
  results.arena.append(text);
  // With 10 bytes in the arena, address B3 and text "cat" give end 15 and address length 2.
  results.results.push_back({results.arena.size(),
                             static_cast<std::uint32_t>(results.sheets.size() - 1),
                             static_cast<std::uint8_t>(address.size())});
}

ContentResultView content_result(const ContentResults& results, std::size_t index) {
  const ContentResults::Result& result = results.results[index];
  // A result starts where the one before it ends.
  const std::size_t begin = index == 0 ? 0 : results.results[index - 1].end;
  const std::string_view arena = results.arena;
  return {results.file, results.sheets[result.sheet], arena.substr(begin, result.address_length),
          arena.substr(begin + result.address_length, result.end - begin - result.address_length)};
}

}  // namespace chazhao
