#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "index/packed_records.h"

namespace chazhao {

struct SearchOptions;  // search/search_options.h

// How the name searches and the name part of the format search test names: the window's way,
// the plain test of the whole query, unless the companion asks for --pinyin or --words.
struct NameMatching {
  bool pinyin = false;  // a name also passes when the query spells it in pinyin
  bool words = false;   // the query cut at spaces; every word must pass
};

// What the companion asks of the commands besides what the window does, through
// AppState::companion; the window asks none of it.
struct CompanionRequests {
  // The next search counts the covered drives of the index file itself in its own read of the
  // file, so that one pass serves the silent start-up report and the search; the report then
  // leaves that file out.
  bool index_roots_in_search_read = false;
  // Filled by a refresh: the folders it could not open or list, with the system's reasons.
  // The window shows none of them (a refresh says nothing of what it could not read); the
  // companion prints them when asked.
  std::vector<UnlistedFolder> unlisted_folders;
  // The search options of the command line (limit, count, pattern); none when null.
  const SearchOptions* search = nullptr;
  // Set by a search asked for the number of its results only: that number.
  std::optional<std::size_t> results_counted;
  // --pinyin and --words of the name searches.
  NameMatching name_matching;
};

}  // namespace chazhao
