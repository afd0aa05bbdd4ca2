#pragma once

// How many records of an index have each present drive's root as their path: what the
// start-up report makes of a file, and what a search of the companion counts in its own read
// of the file so that one pass serves both.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_pass.h"

namespace chazhao {

struct RootTally {
  const std::vector<std::string>* drives = nullptr;
  std::vector<std::size_t> counts;  // one per drive

  explicit RootTally(const std::vector<std::string>& present)
      : drives(&present), counts(present.size(), 0) {}

  void count(std::string_view dirpath) {
    // A root is a few bytes: nearly every path is passed by at its length.
    if (dirpath.size() > 4) return;
    for (std::size_t d = 0; d < drives->size(); ++d) {
      if ((*drives)[d] == dirpath) ++counts[d];
    }
  }
  void add(const RootTally& other) {
    for (std::size_t d = 0; d < counts.size(); ++d) counts[d] += other.counts[d];
  }
  // Each drive in order, once for each record that is its root.
  void append_to(std::vector<std::string>& panll) const {
    for (std::size_t d = 0; d < counts.size(); ++d) {
      for (std::size_t i = 0; i < counts[d]; ++i) panll.push_back((*drives)[d]);
    }
  }
};

// A visitor that only tallies the roots.
struct RootCounter {
  RootTally tally;
  void begin_record(std::string_view dirpath) { tally.count(dirpath); }
  void folder_names_end() {}
  void name(std::string_view, bool) {}
  std::size_t later_name() { return 0; }
  void settle(std::size_t, std::string_view) {}
};

// Another visitor that also tallies the roots.
template <typename Visitor>
struct WithRoots {
  Visitor visitor;
  RootTally tally;
  void begin_record(std::string_view dirpath) {
    tally.count(dirpath);
    visitor.begin_record(dirpath);
  }
  void folder_names_end() { visitor.folder_names_end(); }
  void name(std::string_view text, bool ascii) { visitor.name(text, ascii); }
  void names(const index_segment::NameRun& run) { index_segment::hand_run(visitor, run); }
  std::size_t later_name() { return visitor.later_name(); }
  void settle(std::size_t token, std::string_view text) { visitor.settle(token, text); }
};

// A pass over `file` with the visitors `make` gives; with `tally`, the same pass also adds to
// it the roots the file holds.
template <typename Visitor, typename Make>
IndexPass<Visitor> read_index_pass_tallying(const std::filesystem::path& file, Make make,
                                            RootTally* tally) {
  if (tally == nullptr) return read_index_pass<Visitor>(file, std::move(make));
  auto tallied = read_index_pass<WithRoots<Visitor>>(file, [&](bool first) {
    return WithRoots<Visitor>{make(first), RootTally(*tally->drives)};
  });
  IndexPass<Visitor> pass;
  pass.fault = tallied.fault;
  pass.by_general_reader = tallied.by_general_reader;
  pass.bytes_read = tallied.bytes_read;
  for (WithRoots<Visitor>& part : tallied.visitors) {
    tally->add(part.tally);
    pass.visitors.push_back(std::move(part.visitor));
  }
  return pass;
}

}  // namespace chazhao
