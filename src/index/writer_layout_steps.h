#pragma once

// The steps of the reader of this program's own layout, shared by its one-thread and
// two-thread forms.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "index/index_file.h"

namespace chazhao::writer_layout {

// The writer fetches from the memo only names of one character below U+0100, so only texts
// of one character are kept, with their memo numbers (rising, so a fetch is a binary
// search); a fetch of anything else goes to the general reader.
struct StoredCharacter {
  std::uint64_t memo_number;
  TextRef ref;
};

// Where the reading stands between two records: in the index list itself, or inside a run
// of records between a mark and an append-many.
enum class Between { records, run };

inline constexpr std::size_t no_meeting = static_cast<std::size_t>(-1);
inline constexpr std::size_t no_name = static_cast<std::size_t>(-1);

// A memo fetch met by a reader that starts further on in the file, where the memo
// numbers stored before its start are not known yet: settled once they are.
struct DeferredFetch {
  std::uint64_t memo_number;
  std::uint64_t stored_before;  // the memo stores this reader had taken when it met the fetch
  std::size_t name;             // where in the reader's own names the text goes (no_name:
                                // nowhere) ...
  std::size_t slot;             // ... or, for a path, the record it belongs to
  bool is_path;
};

// Several readers may share a file: each later one begins at a record boundary further on
// and reads up to where the next one began; the first reads up to where the second began and
// joins the tables of each in turn to its own.
struct Reader {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t pos;
  std::size_t start;  // where this reader began
  std::uint64_t memo_count;
  std::vector<StoredCharacter> characters;
  LargeTable<TextRef>* names;      // where its names go ...
  std::uint64_t names_base;        // ... numbered from this on
  bool lays_out_names;             // false: names are checked, and go nowhere
  LargeTable<RecordSlots>* slots;  // where its records go
  // Set for the later readers: their memo numbers count from their start, and their fetches
  // wait in `deferred`.
  bool defers_fetches = false;
  std::vector<DeferredFetch> deferred{};
  // Where the next reader began, and between what; this one hands over on reaching it.
  std::size_t meet_at = no_meeting;
  Between meet_between = Between::records;
  // Tells a later reader that its work will not be used.
  const std::atomic<bool>* given_up = nullptr;
  // Where this reader expects to stop: what its tables are sized for.
  std::size_t expected_end = static_cast<std::size_t>(-1);
};

inline std::uint64_t read_le(const unsigned char* at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

std::optional<TextRef> stored_character(const std::vector<StoredCharacter>& characters,
                                        std::uint64_t number);

// The version code and the index list that opens every stream; false when they are not there.
bool take_header(Reader& r);

enum class Run { finished, malformed, met };

// The records from the reading position, which stands `between` records, to the stop code
// (or to the meeting place, if the reader has one).
Run take_records(Reader& r, Between between);

}  // namespace chazhao::writer_layout
