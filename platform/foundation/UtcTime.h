// Times as calendar text in UTC, the simulated phone's time zone: the one conversion from seconds
// since 1970 to a date and a time of day, for a date's description, the log's stamps and the lock
// screen's clock.
#pragma once

#include <ctime>
#include <optional>
#include <string>

namespace foundation {

// The calendar parts of `seconds` since 1970 in UTC; none where gmtime cannot hold them.
std::optional<std::tm> utcParts(std::time_t seconds);

// The main run loop's clock now (whole seconds), in UTC, in a strftime format: the time and date
// the lock screen shows. Empty when the text would be longer than 63 bytes.
std::string clockText(const char* format);

} // namespace foundation
