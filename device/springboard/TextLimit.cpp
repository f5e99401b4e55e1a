#include "device/springboard/TextLimit.h"

#include "platform/foundation/SystemLog.h"

namespace springboard {

std::string cutToLongestText(std::string_view text, const char* what) {
    if (text.size() <= kLongestText) return std::string(text);
    std::size_t end = kLongestText;
    // Back to the first byte of the character that straddles the cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    foundation::SystemLog::shared().write(std::string(what) + " cut to " + std::to_string(end) +
                                          " of " + std::to_string(text.size()) + " bytes");
    return std::string(text.substr(0, end));
}

} // namespace springboard
