/*
 * Stores text as bytes in text_ and derives numbers, a length and path parts from it. The integer
 * and double readers skip leading white space, take the longest usable prefix and give 0 when
 * there is none, so "12abc" reads as 12. Methods that split a path first drop its trailing
 * slashes, then cut views into text_ and make a new string from the result; the receiver is
 * unchanged. Apart from length, the work is on bytes, without regard to UTF-8 sequences.
 */
#include "platform/foundation/NSString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

RT_DEFINE_CLASS(NSString, NSObject)

namespace {

// Spelled out rather than left to isspace, which depends on the locale and is undefined for
// negative char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && isSpace(t[i]))
        ++i;
    return i;
}

// The text without its trailing slashes; "/" (or "//") stays "/".
std::string_view withoutTrailingSlashes(std::string_view p) {
    while (p.size() > 1 && p.back() == '/')
        p.remove_suffix(1);
    return p;
}

// Position of the extension's dot in the last component of `p` (no trailing slash), or npos.
std::size_t extensionDot(std::string_view p) {
    std::size_t slash = p.rfind('/');
    std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    std::size_t dot = p.rfind('.');
    // A dot that starts the component marks a hidden name, and a dot before the slash belongs to a
    // folder: ".profile" and "a.b/c" have no extension, while "a.tar.gz" has its dot at 5.
    if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
    return dot;
}

// Float from double without undefined behaviour: out-of-range values become infinity.
float toFloat(double d) {
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

} // namespace

namespace foundation {

// The first character after white space, one sign and zeros decides: "-007" and "Yes" are true,
// "0.5" is false because the scan stops at the dot.
bool textBoolValue(std::string_view t) {
    std::size_t i = skipSpace(t);
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0')
        ++i;
    if (i >= t.size()) return false;
    char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Scans by hand to find where the number ends, then lets from_chars convert it independently of
// the locale. from_chars takes no leading space or plus sign and would accept "inf" and "nan",
// which the digit scan keeps out.
double textDoubleValue(std::string_view t) {
    std::size_t i = skipSpace(t);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    const std::size_t start = i;
    std::size_t intDigits = 0, leadingZeros = 0, fracLeadingZeros = 0;
    bool nonZeroSeen = false;
    while (i < t.size() && isDigit(t[i])) {
        if (t[i] != '0') nonZeroSeen = true;
        if (!nonZeroSeen) ++leadingZeros;
        ++intDigits;
        ++i;
    }
    std::size_t fracDigits = 0;
    if (i < t.size() && t[i] == '.') {
        std::size_t j = i + 1;
        bool fracNonZero = false;
        while (j < t.size() && isDigit(t[j])) {
            if (t[j] != '0') fracNonZero = true;
            if (!fracNonZero) ++fracLeadingZeros;
            ++fracDigits;
            ++j;
        }
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return 0.0;
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) expNegative = t[j++] == '-';
        // An e without digits after it is not part of the number: "1.5e" and "1.5em" read as 1.5.
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j])) {
                // Capped so that a long exponent cannot overflow; 100000 is far beyond a double's
                // range.
                exponent = std::min(100000L, exponent * 10 + (t[j] - '0'));
                ++j;
            }
            if (expNegative) exponent = -exponent;
            i = j;
        }
    }
    double value = 0;
    auto r = std::from_chars(t.data() + start, t.data() + i, value, std::chars_format::general);
    // from_chars leaves value untouched in this case. "1e400" has magnitude 1, and 1 + 400 is
    // above 0, so it becomes infinity; "0.001e-400" has -2 - 400, so it becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Huge or tiny: decide from the decimal exponent of the first significant digit.
        long magnitude = intDigits > leadingZeros ? static_cast<long>(intDigits - leadingZeros)
                                                  : -static_cast<long>(fracLeadingZeros);
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

NSInteger textIntegerValue(std::string_view t) {
    std::size_t i = skipSpace(t);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Accumulate as a negative number: its range includes the minimum.
    constexpr NSInteger kMin = std::numeric_limits<NSInteger>::min();
    NSInteger v = 0;
    bool saturated = false;
    while (i < t.size() && isDigit(t[i])) {
        int d = t[i++] - '0';
        // Tests whether v * 10 - d would pass the minimum before computing it. With v at
        // -922337203685477580 a digit 8 still fits and a 9 saturates. Later digits are consumed
        // but change nothing.
        if (v < (kMin + d) / 10) saturated = true;
        if (!saturated) v = v * 10 - d;
    }
    if (saturated) return negative ? kMin : std::numeric_limits<NSInteger>::max();
    if (negative) return v;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus gives the
    // maximum.
    return v == kMin ? std::numeric_limits<NSInteger>::max() : -v;
}

} // namespace foundation

Ref<NSString> NSString::stringWithUTF8String(const char* text) {
    if (!text) return nullptr;
    return make<NSString>(text);
}

Ref<NSString> NSString::stringWithString(foundation::StringArg text) {
    return make<NSString>(text.view);
}

// Counts UTF-16 units: two for a four-byte sequence and one for a shorter one, so "é" is 1 and
// U+1F600 is 2. A byte that starts no complete sequence counts as 1, so a three-byte character cut
// after two bytes adds 2.
NSUInteger NSString::length() const {
    NSUInteger units = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    std::size_t n = text_.size(), i = 0;
    auto continuation = [&](std::size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            i += 1;
        } else if (c >= 0xC2 && c < 0xE0 && continuation(1)) {
            i += 2;
        } else if (c >= 0xE0 && c < 0xF0 && continuation(1) && continuation(2)) {
            i += 3;
        } else if (c >= 0xF0 && c < 0xF5 && continuation(1) && continuation(2) && continuation(3)) {
            i += 4;
            ++units; // a surrogate pair
        } else {
            i += 1; // not valid UTF-8: the byte counts alone
        }
        ++units;
    }
    return units;
}

bool NSString::isEqualToString(foundation::StringArg other) const {
    return text_ == other.view;
}

bool NSString::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* s = dynamic_cast<const NSString*>(other);
    return s && s->text_ == text_;
}

bool NSString::hasPrefix(foundation::StringArg prefix) const {
    return view().starts_with(prefix.view);
}

bool NSString::hasSuffix(foundation::StringArg suffix) const {
    return view().ends_with(suffix.view);
}

Ref<NSString> NSString::stringByAppendingString(foundation::StringArg tail) const {
    std::string s;
    s.reserve(text_.size() + tail.view.size());
    s.append(text_).append(tail.view);
    return make<NSString>(std::move(s));
}

// "/a/b/" gives "b", and a path of slashes alone gives "/".
Ref<NSString> NSString::lastPathComponent() const {
    std::string_view p = withoutTrailingSlashes(text_);
    if (p == "/") return make<NSString>(p);
    std::size_t slash = p.rfind('/');
    return make<NSString>(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

Ref<NSString> NSString::pathExtension() const {
    std::string_view p = withoutTrailingSlashes(text_);
    std::size_t dot = extensionDot(p);
    return make<NSString>(dot == std::string_view::npos ? std::string_view() : p.substr(dot + 1));
}

Ref<NSString> NSString::stringByDeletingPathExtension() const {
    std::string_view p = withoutTrailingSlashes(text_);
    std::size_t dot = extensionDot(p);
    return make<NSString>(dot == std::string_view::npos ? p : p.substr(0, dot));
}

// "/a/b" gives "/a", "/a" gives "/", and "a" gives empty text. The loop drops repeated slashes, so
// "a//b" gives "a".
Ref<NSString> NSString::stringByDeletingLastPathComponent() const {
    std::string_view p = withoutTrailingSlashes(text_);
    if (p == "/") return make<NSString>(p);
    std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return make<NSString>();
    std::string_view head = p.substr(0, slash);
    while (!head.empty() && head.back() == '/')
        head.remove_suffix(1);
    return make<NSString>(head.empty() ? std::string_view("/") : head);
}

Ref<NSString> NSString::stringByAppendingPathComponent(foundation::StringArg part) const {
    std::string joined = text_;
    if (!joined.empty() && !part.view.empty()) joined += '/';
    joined.append(part.view);
    std::string tidy;
    tidy.reserve(joined.size());
    // Drops a slash that follows another: "/a" plus "/b/" joins to "/a//b/" and ends as "/a/b".
    // Runs already in the receiver are collapsed too.
    for (char c : joined)
        if (c != '/' || tidy.empty() || tidy.back() != '/') tidy += c;
    if (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
    return make<NSString>(std::move(tidy));
}

bool NSString::boolValue() const {
    return foundation::textBoolValue(text_);
}
double NSString::doubleValue() const {
    return foundation::textDoubleValue(text_);
}
float NSString::floatValue() const {
    return toFloat(doubleValue());
}
NSInteger NSString::integerValue() const {
    return foundation::textIntegerValue(text_);
}

// Out-of-range text saturates, where NSNumber's integers wrap: "4294967297" gives 2147483647.
int NSString::intValue() const {
    NSInteger v = integerValue();
    return static_cast<int>(
        std::clamp<NSInteger>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
