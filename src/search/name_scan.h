#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/name_pattern.h"
#include "search/preamble.h"
#include "search/result_lines.h"
#include "ui/ui.h"

namespace chazhao {

// Which names a search by name keeps, besides passing the query.
struct NameScan {
  bool folder_names = false;  // dirnames instead of filenames
  // When not empty: the name's lower-case extension must equal one of these.
  std::span<const std::string_view> extensions = {};
  // When not empty: the name's lower-case extension must contain this text.
  std::string_view extension_part = {};
  // When not null: the query is this pattern, which the name's lower-case form must match.
  const NamePattern* pattern = nullptr;
};

// The result lines of a scan, in index order, each ended by a line break: those of each
// stretch of the index, with the lines of names the memo gave (settled once the whole index
// was read) at the places they take among them.
struct NameScanFound {
  struct Later {
    std::size_t at;  // the bytes of the part's lines before it
    std::string line;
  };
  struct Part {
    ResultLines lines;
    std::vector<Later> later;
  };
  std::unique_ptr<LineStore> store = std::make_unique<LineStore>();  // where the parts' lines are
  std::vector<Part> parts;
  std::size_t count = 0;
};

// Reads the index file `file` in one pass and finds the result path of every kept name of the
// in-scope records; nullopt when the file is no index. With `tally`, the pass also counts the
// roots the file holds into it.
std::optional<NameScanFound> scan_index_names(const std::filesystem::path& file,
                                              const Preamble& preamble, const NameScan& scan,
                                              RootTally* tally = nullptr);

// Appends the lines to the results area as link lines, in large batches, the first `limit`
// only when it is not 0; returns how many.
std::size_t write_found(const NameScanFound& found, Ui& ui, std::size_t limit = 0);

}  // namespace chazhao
