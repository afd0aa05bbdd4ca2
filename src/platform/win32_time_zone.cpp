#include "platform/time_zone.h"

namespace chazhao {

// The Windows C library keeps the time zone it read once.
void read_time_zone_once() {}

bool time_zone_set_here() {
  return false;
}

}  // namespace chazhao
