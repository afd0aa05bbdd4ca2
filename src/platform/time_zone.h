#pragma once

namespace chazhao {

// Called once at start-up, before any thread starts. The zip library turns the time of every
// entry of an office file into local time as it opens the file; with no TZ set the C library
// then looks again at the system's time zone file each time, six system calls for a small
// document, a sixth of the cost of a scan of many of them. Once TZ names that same file, it
// is read once. A TZ already set is left as it is.
void read_time_zone_once();

// Whether read_time_zone_once set TZ itself: a program this one starts (the handler that opens
// a result) then gets the environment without it, as the user started this one.
bool time_zone_set_here();

}  // namespace chazhao
