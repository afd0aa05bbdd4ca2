#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "platform/office/xml_events.h"
#include "platform/office/xml_plain_part.h"
#include "platform/office/xml_stream.h"
#include "platform/office/zip_package.h"

namespace chazhao {

class ByteBudget;

// A sheet's cells are kept, to be handed on once the sheet is judged, while they hold at most
// this; a sheet whose cells would hold more is judged by their counts and read a second time
// to hand them on (see xlsx_sheet.h). Kept cells grow to about twice this before they go: a
// sheet of 57 MB of long texts added 66 MB kept whole, 34 MB with 16 MiB kept and 19 MB with
// 8 MiB; a sheet of 250,000 cells keeps less and is read once.
inline constexpr std::size_t sheet_gathered_cap_bytes = 8u << 20;

// The bytes of a part, kept from part to part: taken anew for every part, their pages would be
// faulted in again each time, which costs about as much as inflating them.
struct XmlPartBytes {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;

  // Room for `size` bytes; what it held is not kept.
  char* reserve(std::size_t size);

  // A part at the cap and the NUL that ends it.
  static constexpr std::size_t max_bytes = xml_whole_part_cap_bytes + 1;
};

// The namespace of the last element streamed. Nearly every element of a part is in the
// namespace of the one before: its URI is recognised where it stands, without measuring the
// whole name or comparing it with the office vocabularies again.
struct XmlLastNamespace {
  std::array<char, 128> uri;
  std::size_t length = 0;  // 0: none kept
  XmlVocabulary vocabulary = XmlVocabulary::other;
};

// How many parts went each way: a test that hands one in sees which way its parts were read.
struct XmlPartTally {
  std::size_t read_whole = 0;
  std::size_t streamed = 0;
};

// What one reader of office files keeps from part to part and from file to file. Whoever reads
// owns one and hands it to every read: a worker of a content search for as long as it lives,
// a one-off read on its stack. One thread at a time.
struct OfficeScratch {
  OfficeScratch() = default;
  OfficeScratch(OfficeScratch&&) = default;
  OfficeScratch& operator=(OfficeScratch&&) = default;
  // With a budget, gives back the heaps' freed memory (see office_budget.h).
  ~OfficeScratch();

  ZipBuffers zip;
  XmlPartBytes inflated;    // a part inflated whole
  XmlPartBytes plain_copy;  // the copy of it that is read, and changed, in one pass
  XmlTapePtr tape;
  XmlLastNamespace last_namespace;
  XmlSalts salts{std::random_device{}()};

  // Shared with the other workers of a search: what reading a file holds is taken from it
  // first (see office_budget.h). None: a reader alone, which takes nothing.
  ByteBudget* budget = nullptr;

  // Parts that inflate to at most this are read whole where they are plain; 0 streams every
  // part through expat. Tests set it to compare the two ways.
  std::size_t whole_part_cap = xml_whole_part_cap_bytes;
  // A sheet's kept cells may hold at most this; 0 reads every sheet twice. Tests set it to
  // compare the two ways.
  std::size_t sheet_gathered_cap = sheet_gathered_cap_bytes;
  // Counted into when a test sets it.
  XmlPartTally* tally = nullptr;
};

}  // namespace chazhao
