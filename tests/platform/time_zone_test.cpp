#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace chazhao {
namespace {

#ifndef _WIN32
std::time_t local_noon(int month) {
  std::tm noon{};
  noon.tm_year = 2026 - 1900;
  noon.tm_mon = month;
  noon.tm_mday = 1;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  return std::mktime(&noon);
}

// The time zone read once is the one the system gives with no TZ at all, summer and winter;
// a TZ that the user set stays as it is.
TEST(TimeZone, ReadOnceIsTheSystemsAndATimeZoneSetIsKept) {
  std::optional<std::string> saved;
  if (const char* tz = std::getenv("TZ")) saved = tz;
  ::unsetenv("TZ");
  ::tzset();
  const std::time_t summer = local_noon(6);
  const std::time_t winter = local_noon(0);
  read_time_zone_once();
  ::tzset();
  EXPECT_EQ(local_noon(6), summer);
  EXPECT_EQ(local_noon(0), winter);

  ::setenv("TZ", "UTC0", 1);
  read_time_zone_once();
  EXPECT_STREQ(std::getenv("TZ"), "UTC0");

  if (saved) {
    ::setenv("TZ", saved->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}
#endif

}  // namespace
}  // namespace chazhao
