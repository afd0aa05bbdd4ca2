/*
 * Changes the process environment through the C library of each platform.
 */
#include "support/environment.h"

#include <cstdlib>
#include <ctime>

namespace chazhao::testing {

void set_environment(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // An empty value removes the variable there.
  ::_putenv_s(name, value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
#endif
}

void use_utc_time_zone() {
  // TZ has to be set first, because tzset reads it when it works out the zone.
  set_environment("TZ", "UTC");
#ifdef _WIN32
  ::_tzset();
#else
  ::tzset();
#endif
}

}  // namespace chazhao::testing
