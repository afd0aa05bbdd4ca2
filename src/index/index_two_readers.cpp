#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "index/index_format_codes.h"
#include "index/index_parsers.h"
#include "index/writer_layout_steps.h"

namespace chazhao {

namespace {

namespace code = index_code;
using namespace writer_layout;

struct Meeting {
  std::size_t at;
  Between between;
};

// The bytes the code at `at` takes with what it carries (a frame: its header), for the codes
// the writer uses; 0 for any other code, or one that runs past the end.
std::size_t code_length(const unsigned char* bytes, std::size_t size, std::size_t at) {
  const std::size_t left = size - at;
  const auto carried = [&](int width) -> std::size_t {
    if (left < static_cast<std::size_t>(1 + width)) return 0;
    const std::uint64_t length = read_le(bytes + at + 1, width);
    return length <= left - 1 - static_cast<std::size_t>(width)
               ? static_cast<std::size_t>(length) + 1 + static_cast<std::size_t>(width)
               : 0;
  };
  switch (bytes[at]) {
    case code::short_text:
      return carried(1);
    case code::text:
      return carried(4);
    case code::long_text:
      return carried(8);
    case code::memo_fetch:
      return left >= 2 ? 2 : 0;
    case code::long_memo_fetch:
      return left >= 5 ? 5 : 0;
    case code::frame:
      return left >= 9 ? 9 : 0;
    case code::empty_list:
    case code::memo_store:
    case code::mark:
    case code::append_many:
    case code::append_one:
    case code::triple:
    case code::stop:
      return 1;
    default:
      return 0;
  }
}

// A place at or after `from` where a second reader can begin: the end of the first record
// that ends after the first frame that starts there. Frames are found by stepping from
// header to header from the start, so the place is one where a code begins if the file is
// what its frames say. Whether it is, and whether the first reader comes there between
// records in the same way, the first reader finds out when it gets there.
std::optional<Meeting> meeting_place(const unsigned char* bytes, std::size_t size,
                                     std::size_t from) {
  std::size_t at = 2;
  while (at < from) {
    if (size - at < 9 || bytes[at] != code::frame) return std::nullopt;
    const std::uint64_t length = read_le(bytes + at + 1, 8);
    if (length > size - at - 9) return std::nullopt;
    at += 9 + static_cast<std::size_t>(length);
  }
  bool after_triple = false;
  while (at < size) {
    const std::size_t length = code_length(bytes, size, at);
    if (length == 0) return std::nullopt;
    const unsigned char op = bytes[at];
    at += length;
    if (after_triple && op == code::memo_store) {
      // A record ends here; an append-one after it means it stood alone in the index list.
      std::size_t next = at;
      while (next < size && bytes[next] == code::frame) {
        const std::size_t header = code_length(bytes, size, next);
        if (header == 0) return std::nullopt;
        next += header;
      }
      if (next < size && bytes[next] == code::append_one)
        return Meeting{next + 1, Between::records};
      return Meeting{at, Between::run};
    }
    after_triple = op == code::triple;
  }
  return std::nullopt;
}

// What the second reader laid out, from its meeting place to the stop code.
struct LaterPart {
  LargeTable<TextRef> names;
  LargeTable<RecordSlots> slots;
  std::vector<StoredCharacter> characters;  // memo numbers counted from the meeting place
  std::vector<DeferredFetch> deferred;
  bool finished = false;
};

void read_later_part(const unsigned char* bytes, std::size_t size, Meeting meeting,
                     const std::atomic<bool>& given_up, LaterPart& part) {
  try {
    Reader r{bytes, size, meeting.at, meeting.at, 0, {}, part.names, part.slots};
    r.defers_fetches = true;
    r.given_up = &given_up;
    part.finished = take_records(r, meeting.between) == Run::finished;
    part.characters = std::move(r.characters);
    part.deferred = std::move(r.deferred);
  } catch (const std::bad_alloc&) {
    part.finished = false;  // the first reader reads on alone, and meets the same shortage
  }
}

// The text a fetch of the later part stands for: stored by the first reader (memo numbers
// below `base`, which it had taken when it reached the meeting place), or by the later part
// before the fetch. Nothing when the one reader would have found nothing either.
std::optional<TextRef> settle(const DeferredFetch& fetch, std::uint64_t base,
                              const std::vector<StoredCharacter>& first_part,
                              const LaterPart& part) {
  if (fetch.memo_number < base) return stored_character(first_part, fetch.memo_number);
  const std::uint64_t own = fetch.memo_number - base;
  if (own >= fetch.stored_before) return std::nullopt;
  return stored_character(part.characters, own);
}

// Appends the later part to what the first reader laid out, which ends at the meeting place.
// False, with the first reader's tables untouched, when one of its fetches finds nothing.
bool join(Reader& r, LaterPart& part) {
  for (const DeferredFetch& fetch : part.deferred) {
    const auto ref = settle(fetch, r.memo_count, r.characters, part);
    if (!ref) return false;
    if (!fetch.is_path) {
      part.names[fetch.name] = *ref;
      continue;
    }
    const std::string_view path = text_at(reinterpret_cast<const char*>(r.bytes), *ref);
    RecordSlots& slot = part.slots[fetch.slot];
    slot.dirpath_at =
        static_cast<std::uint64_t>(path.data() - reinterpret_cast<const char*>(r.bytes));
    slot.dirpath_length = path.size();
  }
  const std::uint64_t shift = r.names.size();
  r.names.insert(r.names.end(), part.names.begin(), part.names.end());
  r.slots.reserve(r.slots.size() + part.slots.size());
  for (RecordSlots slot : part.slots) {
    slot.first_name += shift;
    slot.first_file += shift;
    slot.end += shift;
    r.slots.push_back(slot);
  }
  return true;
}

// Below this size one reader is quicker than starting a second.
constexpr std::size_t two_reader_min_bytes = std::size_t{2} << 20;

}  // namespace

TwoReaderRead read_writer_layout(LoadedIndex& index, std::size_t second_reader_from) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(index.bytes.data());
  const std::size_t size = index.bytes.size();
  index.names.clear();
  index.slots.clear();
  Reader r{bytes, size, 0, 0, 0, {}, index.names, index.slots};
  const auto ending = [&index](Run run, bool joined) -> TwoReaderRead {
    if (run == Run::finished) return {true, joined};
    index.names.clear();
    index.slots.clear();
    return {};
  };
  if (!take_header(r)) return {};
  std::optional<Meeting> meeting;
  if (second_reader_from < size)
    meeting = meeting_place(bytes, size, std::max(second_reader_from, r.pos));
  if (!meeting) return ending(take_records(r, Between::records), false);

  std::atomic<bool> given_up{false};
  LaterPart part;
  std::thread later;
  try {
    later =
        std::thread(read_later_part, bytes, size, *meeting, std::cref(given_up), std::ref(part));
  } catch (const std::system_error&) {
    return ending(take_records(r, Between::records), false);
  }
  r.meet_at = meeting->at;
  r.meet_between = meeting->between;
  Run run = Run::malformed;
  try {
    run = take_records(r, Between::records);
  } catch (...) {
    given_up = true;
    later.join();
    throw;
  }
  if (run != Run::met) given_up = true;
  later.join();
  if (run != Run::met) return ending(run, false);
  if (part.finished && join(r, part)) return ending(Run::finished, true);
  // The later part is of no use: read on from the meeting place as if it had never been.
  r.meet_at = no_meeting;
  return ending(take_records(r, meeting->between), false);
}

bool read_writer_layout(LoadedIndex& index) {
  const bool two_readers =
      index.bytes.size() >= two_reader_min_bytes && std::thread::hardware_concurrency() >= 2;
  return read_writer_layout(index, two_readers ? index.bytes.size() / 2 : no_meeting).read;
}

}  // namespace chazhao
