/*
 * Converts seconds to UTC calendar fields and formats the run loop's clock with them.
 */
#include "platform/foundation/UtcTime.h"

#include "platform/foundation/RunLoop.h"

namespace foundation {

std::optional<std::tm> utcParts(std::time_t seconds) {
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts)) return std::nullopt;
    return parts;
}

std::string clockText(const char* format) {
    const auto seconds = static_cast<std::time_t>(NSRunLoop::mainRunLoop()->now());
    std::tm parts = utcParts(seconds).value_or(std::tm{});
    char text[64];
    // On a result of 0 the buffer's contents are unspecified, so they are not used.
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

} // namespace foundation
