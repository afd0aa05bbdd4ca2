#include <cstdlib>

#include "platform/time_zone.h"

namespace chazhao {

void read_time_zone_once() {
  // The leading colon makes it a file name: the system's own time zone, as with no TZ at all.
  // Programs started from here (the handler that opens a result) inherit the same.
  setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace chazhao
