// Texts that reach the phone from outside (a notification's message, a typed text) are kept to a
// length a person can read: a longer one is cut at a character boundary, with one log line.
// Without the cut a text of many megabytes would be copied into labels, layouts and the log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace springboard {

// Bytes a notification's message or a typed text keeps.
inline constexpr std::size_t kLongestText = 4096;

// `text` cut to at most `kLongestText` bytes, ending before any UTF-8 sequence the cut would
// split; a cut writes "<what> cut to N of M bytes" to the system log.
std::string cutToLongestText(std::string_view text, const char* what);

} // namespace springboard
