#pragma once

// The process environment, the same way on Linux and Windows.

#include <optional>
#include <string>

namespace chazhao::testing {

// Sets an environment variable for the process, or removes it (nullopt).
void set_environment(const char* name, const std::optional<std::string>& value);

// Local time becomes UTC for the rest of the process, so that a file's time reads the same
// on every machine.
void use_utc_time_zone();

}  // namespace chazhao::testing
