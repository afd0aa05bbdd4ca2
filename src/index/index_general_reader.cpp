#include "index/index_general_reader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_format_codes.h"
#include "platform/extended_utf8.h"

namespace chazhao {

namespace {

namespace code = index_code;

inline constexpr std::size_t none = static_cast<std::size_t>(-1);

enum class Kind : std::uint8_t { text, list, record };

// A value on the stack or in the memo, in eight bytes: a large index holds about two of these
// per name, and fresh memory is much of what a read costs. Lists and records are numbers into
// the parser's tables, so a value fetched from the memo is the same list wherever it stands:
// appending to it later changes every place that holds it, as the stream means. A text is
// the position of its code in the file; its length is read from there again when needed.
struct Value {
  static constexpr int kind_shift = 62;
  std::uint64_t bits;

  Kind what() const { return static_cast<Kind>(bits >> kind_shift); }
  std::uint64_t number() const { return bits & ((std::uint64_t{1} << kind_shift) - 1); }
};

Value make_value(Kind kind, std::uint64_t number) {
  return {(static_cast<std::uint64_t>(kind) << Value::kind_shift) | number};
}

int length_width(unsigned char text_code) {
  return text_code == code::short_text ? 1 : text_code == code::text ? 4 : 8;
}

// The text a value stands for; its code and length were checked when it was pushed.
std::string_view text_of(const char* bytes, Value text) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes) + text.number();
  const int width = length_width(at[0]);
  return {bytes + text.number() + 1 + width,
          static_cast<std::size_t>(code::read_le(at + 1, width))};
}

// A run of elements appended to one list in one go, stored in the element pool.
struct Run {
  std::size_t start;
  std::size_t count;
  std::size_t next = none;
};

struct ListEntry {
  std::size_t first_run = none;
  std::size_t last_run = none;
};

struct RecordEntry {
  Value dirpath;
  Value dirnames;
  Value filenames;
};

struct Parser {
  IndexLoading* loading = nullptr;
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::size_t limit = 0;  // bytes [0, limit) are loaded
  // The bytes of the texts memo fetches have brought in: a text stored once and fetched again
  // and again could otherwise make a search cost far more than the file's size.
  std::uint64_t fetched_bytes = 0;

  std::vector<Value> stack;
  std::vector<std::size_t> marks;  // stack sizes at each open mark
  std::vector<Value> memo;
  std::vector<ListEntry> lists;
  std::vector<RecordEntry> records;
  std::vector<Value> pool;  // list elements, in runs
  std::vector<Run> runs;

  // Lists now on the stack. An index's values all end up in it (no code drops one), and a
  // list there is the index list or a name list of one record: beside the index list, only
  // the two lists of the record being made can wait on the stack, any other list dooms the
  // stream. Likewise a mark is open only above the index list and above the name list being
  // filled. Held to that as it reads, the reader refuses a stream of lists or marks at once,
  // instead of filling its tables with them up to the file's end.
  std::size_t lists_on_stack = 0;

  IndexFault fault = IndexFault::none;  // the rule broken, once the run has stopped on one
};

constexpr std::size_t most_lists_on_stack = 3;
constexpr std::size_t most_open_marks = 2;

// Every refusal goes through here: the reason is one byte set where the rule breaks, so the
// codes that are kept pay nothing for it.
bool refuse(Parser& p, IndexFault fault) {
  p.fault = fault;
  return false;
}

// Bytes [pos, pos + n) loaded; false when the file ends before or could not give them.
bool have(Parser& p, std::size_t n) {
  if (p.pos + n <= p.limit) return true;
  if (n > p.size - p.pos || !load_until(*p.loading, p.pos + n)) return false;
  p.bytes = p.loading->data();
  p.limit = p.loading->loaded;
  return true;
}

bool read_le(Parser& p, int width, std::uint64_t& value) {
  if (!have(p, static_cast<std::size_t>(width))) return false;
  value = code::read_le(p.bytes + p.pos, width);
  p.pos += static_cast<std::size_t>(width);
  return true;
}

// Values above the topmost mark are the only ones a code may take.
std::size_t fence(const Parser& p) {
  return p.marks.empty() ? 0 : p.marks.back();
}

// Appends the values to the list; appending none takes no room (a stream of empty runs would
// otherwise fill the tables with nothing up to the file's end).
void append_to_list(Parser& p, std::size_t list, const Value* first, std::size_t count) {
  if (count == 0) return;
  const std::size_t run = p.runs.size();
  p.runs.push_back({p.pool.size(), count});
  p.pool.insert(p.pool.end(), first, first + count);
  ListEntry& entry = p.lists[list];
  if (entry.last_run == none)
    entry.first_run = run;
  else
    p.runs[entry.last_run].next = run;
  entry.last_run = run;
}

bool push_text(Parser& p) {
  const std::size_t code_pos = p.pos - 1;
  std::uint64_t length = 0;
  if (!read_le(p, length_width(p.bytes[code_pos]), length) || length > p.size - p.pos ||
      !have(p, static_cast<std::size_t>(length))) {
    return refuse(p, IndexFault::past_the_end);
  }
  const std::string_view text(reinterpret_cast<const char*>(p.bytes + p.pos), length);
  if (!is_extended_utf8(text)) return refuse(p, IndexFault::not_extended_utf8);
  p.stack.push_back(make_value(Kind::text, code_pos));
  p.pos += static_cast<std::size_t>(length);
  return true;
}

// One more list on the stack, where an index can still use it.
bool push_list_count(Parser& p) {
  if (++p.lists_on_stack > most_lists_on_stack) {
    return refuse(p, IndexFault::unusable_list_or_mark);
  }
  return true;
}

// Whether any of the values is a list (which no list may hold).
bool holds_a_list(const Value* first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (first[i].what() == Kind::list) return true;
  return false;
}

bool push_memo(Parser& p, int index_width) {
  std::uint64_t index = 0;
  if (!read_le(p, index_width, index)) return refuse(p, IndexFault::past_the_end);
  if (index >= p.memo.size()) return refuse(p, IndexFault::fetch_never_stored);
  const Value value = p.memo[index];
  if (value.what() == Kind::text) {
    p.fetched_bytes += text_of(reinterpret_cast<const char*>(p.bytes), value).size();
    if (p.fetched_bytes > p.size) return refuse(p, IndexFault::fetches_outgrow_file);
  }
  if (value.what() == Kind::list && !push_list_count(p)) return false;
  p.stack.push_back(value);
  return true;
}

// Runs the codes up to the stop byte. False for anything the table does not allow, with the
// rule broken in p.fault.
bool run_codes(Parser& p) {
  while (p.pos < p.size) {
    if (!have(p, 1)) return refuse(p, IndexFault::past_the_end);
    const unsigned char op = p.bytes[p.pos++];
    switch (op) {
      case code::frame: {
        // Frame lengths carry no meaning for the reader beyond having to fit in the file.
        std::uint64_t length = 0;
        if (!read_le(p, 8, length) || length > p.size - p.pos) {
          return refuse(p, IndexFault::past_the_end);
        }
        break;
      }
      case code::empty_list:
        if (!push_list_count(p)) return false;
        p.stack.push_back(make_value(Kind::list, p.lists.size()));
        p.lists.push_back({});
        break;
      case code::memo_store:
        if (p.stack.size() <= fence(p)) return refuse(p, IndexFault::too_few_values);
        p.memo.push_back(p.stack.back());
        break;
      case code::mark:
        if (p.marks.size() == most_open_marks) return refuse(p, IndexFault::unusable_list_or_mark);
        p.marks.push_back(p.stack.size());
        break;
      case code::append_many: {
        if (p.marks.empty()) return refuse(p, IndexFault::no_open_mark);
        const std::size_t mark = p.marks.back();
        p.marks.pop_back();
        if (mark <= fence(p)) return refuse(p, IndexFault::too_few_values);
        if (p.stack[mark - 1].what() != Kind::list) {
          return refuse(p, IndexFault::append_to_non_list);
        }
        if (holds_a_list(p.stack.data() + mark, p.stack.size() - mark)) {
          return refuse(p, IndexFault::unusable_list_or_mark);
        }
        append_to_list(p, p.stack[mark - 1].number(), p.stack.data() + mark, p.stack.size() - mark);
        p.stack.resize(mark);
        break;
      }
      case code::append_one: {
        if (p.stack.size() < fence(p) + 2) return refuse(p, IndexFault::too_few_values);
        const Value& list = p.stack[p.stack.size() - 2];
        if (list.what() != Kind::list) return refuse(p, IndexFault::append_to_non_list);
        if (p.stack.back().what() == Kind::list)
          return refuse(p, IndexFault::unusable_list_or_mark);
        append_to_list(p, list.number(), &p.stack.back(), 1);
        p.stack.pop_back();
        break;
      }
      case code::triple: {
        if (p.stack.size() < fence(p) + 3) return refuse(p, IndexFault::too_few_values);
        const std::size_t first = p.stack.size() - 3;
        for (std::size_t i = first; i < first + 3; ++i)
          p.lists_on_stack -= p.stack[i].what() == Kind::list ? 1 : 0;
        p.records.push_back({p.stack[first], p.stack[first + 1], p.stack[first + 2]});
        p.stack.resize(first);
        p.stack.push_back(make_value(Kind::record, p.records.size() - 1));
        break;
      }
      case code::short_text:
      case code::text:
      case code::long_text:
        if (!push_text(p)) return false;
        break;
      case code::memo_fetch:
        if (!push_memo(p, 1)) return false;
        break;
      case code::long_memo_fetch:
        if (!push_memo(p, 4)) return false;
        break;
      case code::stop:
        return true;
      default:
        return refuse(p, IndexFault::unknown_code);
    }
  }
  return refuse(p, IndexFault::no_stop_code);
}

// Visits the elements of a list in order; stops early when `visit` returns false.
template <typename Visit>
bool for_each_element(const Parser& p, std::size_t list, Visit visit) {
  for (std::size_t run = p.lists[list].first_run; run != none; run = p.runs[run].next) {
    const Run& r = p.runs[run];
    for (std::size_t i = 0; i < r.count; ++i)
      if (!visit(p.pool[r.start + i])) return false;
  }
  return true;
}

// Checks that the single value left is a list of records of a text and two lists of texts,
// and lays it out in `out`. A list may stand in one place only: no writer that walks folders
// shares one, and a list named by many records would multiply the work of every search.
// Nothing here recurses, so a list that holds itself is simply of the wrong shape.
IndexFault build_index(const Parser& p, GeneralRecords& out) {
  if (!p.marks.empty()) return IndexFault::mark_open_at_stop;
  if (p.stack.size() != 1 || p.stack[0].what() != Kind::list) {
    return IndexFault::not_one_list_at_stop;
  }
  const std::size_t top = p.stack[0].number();
  const char* bytes = reinterpret_cast<const char*>(p.bytes);

  std::vector<bool> laid_out(p.lists.size(), false);
  laid_out[top] = true;
  IndexFault fault = IndexFault::none;
  const auto refuse_as = [&fault](IndexFault why) {
    fault = why;
    return false;
  };
  const auto lay_out_names = [&](const Value& list) {
    if (list.what() != Kind::list) return refuse_as(IndexFault::not_a_list_of_records);
    if (laid_out[list.number()]) return refuse_as(IndexFault::list_in_two_places);
    laid_out[list.number()] = true;
    return for_each_element(p, list.number(), [&](const Value& name) {
      if (name.what() != Kind::text) return refuse_as(IndexFault::not_a_list_of_records);
      out.names.push_back(text_of(bytes, name));
      return true;
    });
  };
  const bool built = for_each_element(p, top, [&](const Value& element) {
    if (element.what() != Kind::record) return refuse_as(IndexFault::not_a_list_of_records);
    const RecordEntry& record = p.records[element.number()];
    if (record.dirpath.what() != Kind::text) return refuse_as(IndexFault::not_a_list_of_records);
    GeneralRecords::Record laid{text_of(bytes, record.dirpath), out.names.size(), 0, 0};
    if (!lay_out_names(record.dirnames)) return false;
    laid.first_file = out.names.size();
    if (!lay_out_names(record.filenames)) return false;
    laid.end = out.names.size();
    out.records.push_back(laid);
    return true;
  });
  return built ? IndexFault::none : fault;
}

}  // namespace

IndexFault read_any_layout(IndexLoading& loading, GeneralRecords& records) {
  Parser p;
  p.loading = &loading;
  p.size = loading.size;
  if (p.size < 2 || !have(p, 2) || p.bytes[0] != code::version ||
      p.bytes[1] != code::version_number) {
    return loading.failed ? IndexFault::unreadable : IndexFault::wrong_version;
  }
  p.pos = 2;
  // The tables grow with what the stream has shown, never from the file's size: a huge
  // damaged file is refused at its first wrong code and costs about the bytes before it.
  IndexFault fault = run_codes(p) ? build_index(p, records) : p.fault;
  if (loading.failed) fault = IndexFault::unreadable;
  if (fault != IndexFault::none) records = {};
  return fault;
}

}  // namespace chazhao
