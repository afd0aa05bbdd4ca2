#pragma once

#include <cstdint>

namespace chazhao {

// Why a file is no index: the first rule of the format its stream broke, as the reader met it.
// Nothing shows it to the user (any such file is simply "no index"); it is there for the
// tests, the fuzz target and whoever looks at a damaged file.
enum class IndexFault : std::uint8_t {
  none,                   // an index
  unreadable,             // the file is missing, could not be read whole, or was cut short
  wrong_version,          // the stream does not begin with the version code and number
  unknown_code,           // a code the format does not have
  past_the_end,           // a length, a number or a code's bytes run past the end of the file
  not_extended_utf8,      // a text that is not extended UTF-8
  fetch_never_stored,     // a memo fetch of a number no store has given yet
  too_few_values,         // a code takes more values than stand above the topmost mark
  no_open_mark,           // append-many with no mark open
  append_to_non_list,     // an append whose target is not a list
  no_stop_code,           // the bytes end before the stop code
  mark_open_at_stop,      // a mark still open at the stop code
  not_one_list_at_stop,   // at the stop code, anything but one list is left
  not_a_list_of_records,  // the list left is not of records of a text and two lists of texts
  list_in_two_places,     // one list named twice: by two records, or as both lists of one
  fetches_outgrow_file,   // the texts fetched from the memo hold more bytes than the file
  changed_while_read,     // the file's size, times or identity changed while it was read
  // A list or mark no index can use: a list appended to a list, a list on the stack beside
  // the index list and the two lists of the record being made, or a third open mark.
  unusable_list_or_mark,
};

}  // namespace chazhao
