#include <cstdlib>

#include "platform/time_zone.h"

namespace chazhao {

namespace {

// Set once at start-up, before any thread starts; only read afterwards.
bool set_here = false;

}  // namespace

void read_time_zone_once() {
  set_here = false;
  if (std::getenv("TZ") != nullptr) return;
  // The leading colon makes it a file name: the system's own time zone, as with no TZ at all.
  set_here = ::setenv("TZ", ":/etc/localtime", 0) == 0;
}

bool time_zone_set_here() {
  return set_here;
}

}  // namespace chazhao
