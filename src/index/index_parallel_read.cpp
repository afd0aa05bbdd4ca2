#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "index/index_format_codes.h"
#include "index/index_parsers.h"
#include "index/writer_layout_steps.h"
#include "platform/cores.h"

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

// A place at or after `from` where a later reader can begin: the end of the first record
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

// A later part of the file: what a reader laid out from its meeting place up to the next
// part's (or to the stop code). The part goes to whichever thread claims it first: a helper,
// or the first reader on reaching it, which then reads it itself.
struct LaterPart {
  Meeting meeting;
  std::size_t next_meeting_at = no_meeting;
  Between next_between = Between::records;
  std::atomic<bool> claimed{false};
  bool done = false;  // under the pool's lock
  bool lays_out_names = true;
  LargeTable<TextRef> names;
  LargeTable<RecordSlots> slots;            // name numbers counted from the part's first name
  std::vector<StoredCharacter> characters;  // memo numbers counted from the meeting place
  std::vector<DeferredFetch> deferred;
  Run run = Run::malformed;
  std::size_t end_pos = 0;       // where it stopped
  std::uint64_t memo_count = 0;  // the memo stores it took
};

void read_later_part(const unsigned char* bytes, std::size_t size,
                     const std::atomic<bool>& given_up, LaterPart& part) {
  try {
    Reader r{bytes,       size, part.meeting.at,     part.meeting.at, 0, {},
             &part.names, 0,    part.lays_out_names, &part.slots};
    r.defers_fetches = true;
    r.given_up = &given_up;
    r.meet_at = part.next_meeting_at;
    r.meet_between = part.next_between;
    r.expected_end = part.next_meeting_at;
    part.run = take_records(r, part.meeting.between);
    part.end_pos = r.pos;
    part.memo_count = r.memo_count;
    part.characters = std::move(r.characters);
    part.deferred = std::move(r.deferred);
  } catch (...) {
    // Memory ran out, most likely: the first reader reads the part itself, and meets the
    // same trouble there.
    part.run = Run::malformed;
  }
}

// The text a fetch of a later part stands for: stored before the part began (memo numbers
// below `base`, which the first reader had taken on reaching its meeting place), or by the
// part itself before the fetch. Nothing when the one reader would have found nothing either.
std::optional<TextRef> settle(const DeferredFetch& fetch, std::uint64_t base,
                              const std::vector<StoredCharacter>& before, const LaterPart& part) {
  if (fetch.memo_number < base) return stored_character(before, fetch.memo_number);
  const std::uint64_t own = fetch.memo_number - base;
  if (own >= fetch.stored_before) return std::nullopt;
  return stored_character(part.characters, own);
}

// Appends a later part to what the first reader laid out, which ends at the part's meeting
// place: its tables become a part of the index as they stand, and the first reader's from now
// on. False, with the first reader's tables untouched, when one of its fetches finds nothing.
bool join(Reader& r, LaterPart& part, LoadedIndex& index) {
  for (const DeferredFetch& fetch : part.deferred) {
    const auto ref = settle(fetch, r.memo_count, r.characters, part);
    if (!ref) return false;
    if (!fetch.is_path) {
      if (fetch.name != no_name) part.names[fetch.name] = *ref;
      continue;
    }
    const std::string_view path = text_at(reinterpret_cast<const char*>(r.bytes), *ref);
    RecordSlots& slot = part.slots[fetch.slot];
    slot.dirpath_at =
        static_cast<std::uint64_t>(path.data() - reinterpret_cast<const char*>(r.bytes));
    slot.dirpath_length = path.size();
  }
  const std::uint64_t shift = r.names_base + r.names->size();
  for (RecordSlots& slot : part.slots) {
    slot.first_name += shift;
    slot.first_file += shift;
    slot.end += shift;
  }
  r.characters.reserve(r.characters.size() + part.characters.size());
  for (const StoredCharacter& c : part.characters)
    r.characters.push_back({c.memo_number + r.memo_count, c.ref});
  r.memo_count += part.memo_count;
  const std::size_t first_record =
      index.parts.back().first_record + index.parts.back().slots.size();
  IndexPart& joined = index.parts.emplace_back();
  joined.first_name = shift;
  joined.first_record = first_record;
  joined.names = std::move(part.names);
  joined.slots = std::move(part.slots);
  r.names = &joined.names;
  r.slots = &joined.slots;
  r.names_base = shift;
  r.pos = part.end_pos;
  return true;
}

// The helper threads and the parts they read. Each helper claims the next part nobody has
// claimed yet, reads it, and goes on to the next; so a helper that starts late, as one now
// and then does on a virtual machine, holds nobody up. Every helper is told to stop and
// joined before the tables they fill go away, however the reading ends.
struct LaterReaders {
  LaterReaders(const unsigned char* file_bytes, std::size_t file_size)
      : bytes(file_bytes), size(file_size) {}
  LaterReaders(const LaterReaders&) = delete;
  LaterReaders& operator=(const LaterReaders&) = delete;

  const unsigned char* bytes;
  std::size_t size;
  std::vector<std::unique_ptr<LaterPart>> parts;
  std::atomic<std::size_t> next_unclaimed{0};
  std::atomic<bool> given_up{false};
  std::mutex lock;
  std::condition_variable part_done;
  std::vector<std::thread> threads;

  // Claims the next part nobody has claimed and reads it; false when none is left.
  bool read_one_part() {
    for (;;) {
      if (given_up.load(std::memory_order_relaxed)) return false;
      const std::size_t i = next_unclaimed.fetch_add(1, std::memory_order_relaxed);
      if (i >= parts.size()) return false;
      LaterPart& part = *parts[i];
      if (part.claimed.exchange(true, std::memory_order_acq_rel)) continue;
      read_later_part(bytes, size, given_up, part);
      {
        const std::lock_guard<std::mutex> held(lock);
        part.done = true;
      }
      part_done.notify_all();
      return true;
    }
  }
  void help() {
    while (read_one_part()) {
    }
  }
  // Starts up to `count` helpers; fewer when the system gives no more threads.
  void start(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      try {
        threads.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        return;
      }
    }
  }
  // Part `i`, once it is read; nullptr when nobody had claimed it, and the caller (which may
  // claim it) now has. While a helper still reads it, the caller reads parts further on that
  // nobody has claimed, as a helper would, rather than wait.
  LaterPart* wait_for(std::size_t i, bool may_claim) {
    LaterPart& part = *parts[i];
    if ((may_claim || threads.empty()) && !part.claimed.exchange(true, std::memory_order_acq_rel))
      return nullptr;
    for (;;) {
      {
        const std::lock_guard<std::mutex> held(lock);
        if (part.done) return &part;
      }
      if (!read_one_part()) break;
    }
    std::unique_lock<std::mutex> held(lock);
    part_done.wait(held, [&part] { return part.done; });
    return &part;
  }
  ~LaterReaders() {
    given_up.store(true, std::memory_order_relaxed);
    for (std::thread& thread : threads) thread.join();
  }
};

// Below this size one reader is quicker than starting a second; each later part takes at
// least this much of the file. Parts are more than threads, so that the quick ones read more.
constexpr std::size_t bytes_per_part = std::size_t{1} << 20;
constexpr std::size_t most_readers = 8;
constexpr std::size_t parts_per_reader = 4;

}  // namespace

PartedRead read_writer_layout(LoadedIndex& index, std::span<const std::size_t> later_readers_from,
                              IndexRead what, PartsRead parts_read, std::size_t helpers) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(index.bytes.data());
  const std::size_t size = index.bytes.size();
  index.parts.assign(1, {});
  const bool lays_out_names = what == IndexRead::whole;
  index.laid_out = what;
  Reader r{bytes,
           size,
           0,
           0,
           0,
           {},
           &index.parts.front().names,
           0,
           lays_out_names,
           &index.parts.front().slots};
  PartedRead seen;
  const auto ending = [&index, &seen](Run run) -> PartedRead {
    if (run == Run::finished) {
      seen.read = true;
      return seen;
    }
    index.parts.assign(1, {});
    return {};
  };
  if (!take_header(r)) return {};

  LaterReaders later{bytes, size};
  for (const std::size_t from : later_readers_from) {
    if (from >= size) continue;
    const std::size_t after = later.parts.empty() ? r.pos : later.parts.back()->meeting.at + 1;
    const std::optional<Meeting> meeting = meeting_place(bytes, size, std::max(from, after));
    if (!meeting) break;
    auto part = std::make_unique<LaterPart>();
    part->meeting = *meeting;
    part->lays_out_names = lays_out_names;
    later.parts.push_back(std::move(part));
  }
  for (std::size_t i = 0; i + 1 < later.parts.size(); ++i) {
    later.parts[i]->next_meeting_at = later.parts[i + 1]->meeting.at;
    later.parts[i]->next_between = later.parts[i + 1]->meeting.between;
  }
  later.start(std::min(later.parts.size(), helpers));

  Between between = Between::records;
  for (std::size_t next = 0;; ++next) {
    const bool part_ahead = next < later.parts.size();
    r.meet_at = part_ahead ? later.parts[next]->meeting.at : no_meeting;
    r.meet_between = part_ahead ? later.parts[next]->meeting.between : Between::records;
    r.expected_end = r.meet_at;
    const Run run = take_records(r, between);
    if (run != Run::met) return ending(run);
    // Standing where part `next` began, between records in the same way.
    LaterPart* part = later.wait_for(next, parts_read == PartsRead::first_come);
    if (part == nullptr) {
      // Nobody has taken it up yet: read it here.
      between = later.parts[next]->meeting.between;
      continue;
    }
    const bool usable = part->run == Run::finished || part->run == Run::met;
    if (usable && join(r, *part, index)) {
      ++seen.joined;
      if (part->run == Run::finished) return ending(Run::finished);
      between = part->next_between;
    } else {
      // Of no use: read on from its meeting place as if it had never been.
      between = part->meeting.between;
    }
  }
}

PartedRead read_writer_layout(LoadedIndex& index, std::size_t second_reader_from, IndexRead what) {
  const std::size_t from[] = {second_reader_from};
  return read_writer_layout(index, from, what);
}

bool read_writer_layout(LoadedIndex& index, IndexRead what) {
  const std::size_t size = index.bytes.size();
  const std::size_t readers = std::min(usable_cores(), most_readers);
  const std::size_t parts =
      readers < 2
          ? 1
          : std::max<std::size_t>(std::min(size / bytes_per_part, readers * parts_per_reader), 1);
  std::vector<std::size_t> from;
  for (std::size_t i = 1; i < parts; ++i) from.push_back(size / parts * i);
  // One thread per core: this one and the helpers.
  return read_writer_layout(index, from, what, PartsRead::first_come, readers - 1).read;
}

}  // namespace chazhao
