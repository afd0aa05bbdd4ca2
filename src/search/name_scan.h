#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "search/preamble.h"
#include "ui/ui.h"

namespace chazhao {

// Which names a search by name keeps, besides passing the query.
struct NameScan {
  bool folder_names = false;  // dirnames instead of filenames
  // When not empty: the name's lower-case extension must equal one of these.
  std::span<const std::string_view> extensions = {};
  // When not empty: the name's lower-case extension must contain this text.
  std::string_view extension_part = {};
};

// Appends the result path of every kept name of the in-scope records, in index order, to the
// results area as link lines, in large batches; returns how many there were.
std::size_t scan_names(const Preamble& preamble, const NameScan& scan, Ui& ui);

}  // namespace chazhao
