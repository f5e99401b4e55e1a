/*
 * Expands a printf-style format against arguments that carry their own type, so a mismatched
 * specifier changes how a value is shown while snprintf still receives a matching type. formatArgs
 * copies plain text, parses each conversion into a Conversion and passes it with the next argument
 * to appendConversion, which picks a helper by code. The numeric helpers then choose by argument
 * kind and rebuild a specifier for exactly the type they pass, while text is cut and padded by
 * hand.
 */
#include "platform/foundation/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace foundation {

namespace {

// Wider fields than this are cut to it: a format is never a way to allocate without bound.
constexpr int kMaxField = 4096;

// One parsed conversion. Width and precision are -1 when absent, which differs from 0: "%.0f" asks
// for no decimals, while "%f" gets printf's default.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    char code = 0;
};

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}
bool isLengthModifier(char c) {
    return c == 'h' || c == 'l' || c == 'q' || c == 'L' || c == 'z' || c == 'j' || c == 't';
}
bool isIntegerArg(const FormatArg& a) {
    return a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned;
}

// Reads a decimal field width or precision, stopping growth at kMaxField.
int readNumber(std::string_view f, std::size_t& i) {
    int n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        // Clamping at every digit also keeps the int from overflowing: "99999" goes 9, 99, 999,
        // 4096, 4096.
        n = std::min(kMaxField, n * 10 + (f[i] - '0'));
        ++i;
    }
    return n;
}

// The printf conversion specifier for the given C conversion (e.g. "lld", "f").
std::string cSpec(const Conversion& c, std::string_view conversion, bool withPrecision = true) {
    std::string s = "%" + c.flags;
    if (c.width >= 0) s += std::to_string(c.width);
    if (withPrecision && c.precision >= 0) s += "." + std::to_string(c.precision);
    s += conversion;
    return s;
}

// Appends one value formatted by snprintf; the caller guarantees the specifier matches V's type.
template <class V> void appendC(std::string& out, const std::string& spec, V value) {
    // Short results fit the stack buffer. Longer ones, such as a field of 4096, are formatted
    // again straight into out, since n is the full length even when the first call cut the text.
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    std::size_t at = out.size();
    // The extra byte is for snprintf's terminator, which the final resize removes.
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, spec.c_str(), value);
    out.resize(at + static_cast<std::size_t>(n));
}

// Appends text with the conversion's width ("-" pads on the right) and, when asked, precision.
void appendText(std::string& out, const Conversion& c, std::string_view text, bool usePrecision) {
    // Cutting comes before padding, so "%-6.3s" with "abcdef" gives "abc" and three spaces. Both
    // count bytes.
    if (usePrecision && c.precision >= 0 && text.size() > static_cast<std::size_t>(c.precision))
        text = text.substr(0, static_cast<std::size_t>(c.precision));
    std::size_t pad = c.width > 0 && text.size() < static_cast<std::size_t>(c.width)
                          ? static_cast<std::size_t>(c.width) - text.size()
                          : 0;
    bool left = c.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

// Gives the natural text of an argument whatever its kind, for text conversions and as the
// fallback when a numeric conversion meets text or an object.
std::string textOf(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Text:
        return a.nullText ? "(null)" : std::string(a.text);
    case FormatArg::Kind::Object:
        return a.object ? a.object->description() : "(null)";
    case FormatArg::Kind::Signed:
        return std::to_string(a.integer);
    case FormatArg::Kind::Unsigned:
        return std::to_string(a.unsignedValue);
    case FormatArg::Kind::Real:
        return shortestDecimal(a.real);
    case FormatArg::Kind::Pointer: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", a.pointer);
        return buf;
    }
    }
    return {};
}

// The bits of a signed value as its own unsigned type, as %u and %x show it.
std::uint64_t asUnsigned(const FormatArg& a) {
    if (a.kind == FormatArg::Kind::Unsigned) return a.unsignedValue;
    auto u = static_cast<std::uint64_t>(a.integer);
    // A 4-byte -1 was sign-extended to 64 bits; the mask brings it back to ffffffff. Eight bytes
    // are handled apart because shifting by 64 is undefined.
    return a.bytes >= 8 ? u : u & ((std::uint64_t{1} << (a.bytes * 8)) - 1);
}

// Converting a double outside the long long range is undefined, so the limits stay just inside it.
// NaN and infinities do not fit either.
bool fitsInt64(double d) {
    return std::isfinite(d) && d > -9.2e18 && d < 9.2e18;
}

void appendInteger(std::string& out, const Conversion& c, const FormatArg& a) {
    bool isSignedConversion = c.code == 'd' || c.code == 'i';
    std::string unsignedCode = std::string("ll") + (c.code == 'U' ? 'u' : c.code);
    switch (a.kind) {
    case FormatArg::Kind::Signed:
        if (isSignedConversion)
            appendC(out, cSpec(c, "lld"), static_cast<long long>(a.integer));
        else
            appendC(out, cSpec(c, unsignedCode), static_cast<unsigned long long>(asUnsigned(a)));
        return;
    case FormatArg::Kind::Unsigned:
        // The value itself, even under %d: the type says it has no sign.
        appendC(out, cSpec(c, isSignedConversion ? "llu" : unsignedCode),
                static_cast<unsigned long long>(a.unsignedValue));
        return;
    case FormatArg::Kind::Real:
        // A real under %d loses its fraction, 3.9 giving 3. One too large for that is shown with
        // %g, without the precision, which for integers means a minimum digit count.
        if (fitsInt64(a.real)) {
            auto truncated = static_cast<long long>(a.real);
            if (isSignedConversion)
                appendC(out, cSpec(c, "lld"), truncated);
            else
                appendC(out, cSpec(c, unsignedCode), static_cast<unsigned long long>(truncated));
        } else {
            appendC(out, cSpec(c, "g", false), a.real);
        }
        return;
    case FormatArg::Kind::Pointer:
        appendC(out, cSpec(c, "p", false), a.pointer);
        return;
    default:
        appendText(out, c, textOf(a), false);
        return;
    }
}

void appendReal(std::string& out, const Conversion& c, const FormatArg& a) {
    // Integers are converted to double first, as %f and its relatives read a double: 3 under
    // "%.1f" gives "3.0".
    std::string code(1, c.code);
    switch (a.kind) {
    case FormatArg::Kind::Real:
        appendC(out, cSpec(c, code), a.real);
        return;
    case FormatArg::Kind::Signed:
        appendC(out, cSpec(c, code), static_cast<double>(a.integer));
        return;
    case FormatArg::Kind::Unsigned:
        appendC(out, cSpec(c, code), static_cast<double>(a.unsignedValue));
        return;
    case FormatArg::Kind::Pointer:
        appendC(out, cSpec(c, "p", false), a.pointer);
        return;
    default:
        appendText(out, c, textOf(a), false);
        return;
    }
}

void appendCharacter(std::string& out, const Conversion& c, const FormatArg& a) {
    if (isIntegerArg(a)) {
        // Only the low byte is kept, so 321 shows as "A".
        char ch = static_cast<char>(asUnsigned(a) & 0xFF);
        appendText(out, c, std::string_view(&ch, 1), false);
    } else {
        appendText(out, c, textOf(a), false);
    }
}

void appendConversion(std::string& out, const Conversion& c, const FormatArg& a) {
    switch (c.code) {
    case 'd':
    case 'i':
    case 'u':
    case 'U':
    case 'o':
    case 'x':
    case 'X':
        appendInteger(out, c, a);
        return;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        appendReal(out, c, a);
        return;
    case 'c':
    case 'C':
        appendCharacter(out, c, a);
        return;
    case 'p':
        // Only objects and pointers are shown as addresses; other kinds fall back to their text,
        // an integer to its decimal digits.
        if (a.kind == FormatArg::Kind::Object)
            appendC(out, cSpec(c, "p", false), static_cast<const void*>(a.object));
        else if (a.kind == FormatArg::Kind::Pointer)
            appendC(out, cSpec(c, "p", false), a.pointer);
        else
            appendText(out, c, textOf(a), false);
        return;
    default: // s, S, @
        appendText(out, c, textOf(a), true);
        return;
    }
}

// Decides what reaches appendConversion, whose default case formats as text. A code added here
// needs its own case there unless it is meant as text.
bool isKnownCode(char c) {
    return std::string_view("diuUoxXfFeEgGaAcCpsS@").find(c) != std::string_view::npos;
}

} // namespace

std::string formatArgs(std::string_view f, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(f.size() + 16 * args.size());
    // Shared by values and * fields, so "%*d" with 5 and 42 takes 5 as the width and then prints
    // 42 padded to five characters.
    std::size_t next = 0; // next argument
    std::size_t i = 0;
    while (i < f.size()) {
        std::size_t pct = f.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, pct - i));
        std::size_t j = pct + 1;
        if (j < f.size() && f[j] == '%') {
            out += '%';
            i = j + 1;
            continue;
        }
        Conversion c;
        while (j < f.size() && isFlag(f[j]))
            c.flags += f[j++];
        if (j < f.size() && f[j] == '*') {
            ++j;
            if (next < args.size()) {
                const FormatArg& w = args[next++];
                // An argument of another kind is used up but leaves the width unset.
                if (isIntegerArg(w)) {
                    long long v = w.kind == FormatArg::Kind::Signed
                                      ? w.integer
                                      : static_cast<long long>(
                                            std::min<std::uint64_t>(w.unsignedValue, kMaxField));
                    // As in C, a negative width means left alignment with its absolute value: -6
                    // acts as "%-6".
                    if (v < 0) c.flags += '-';
                    c.width = static_cast<int>(std::min<long long>(v < 0 ? -v : v, kMaxField));
                }
            }
        } else if (j < f.size() && f[j] >= '0' && f[j] <= '9') {
            c.width = readNumber(f, j);
        }
        if (j < f.size() && f[j] == '.') {
            ++j;
            // A dot without digits means precision 0, so "%.f" prints no decimals.
            c.precision = 0;
            if (j < f.size() && f[j] == '*') {
                ++j;
                if (next < args.size()) {
                    const FormatArg& p = args[next++];
                    if (p.kind == FormatArg::Kind::Signed && p.integer >= 0)
                        c.precision =
                            static_cast<int>(std::min<std::int64_t>(p.integer, kMaxField));
                    else if (p.kind == FormatArg::Kind::Unsigned)
                        c.precision =
                            static_cast<int>(std::min<std::uint64_t>(p.unsignedValue, kMaxField));
                    else
                        c.precision = -1; // a negative precision counts as none
                }
            } else {
                c.precision = readNumber(f, j);
            }
        }
        // Sizes written in the format are ignored, because the argument knows its own type.
        while (j < f.size() && isLengthModifier(f[j]))
            ++j;
        // "%1$d" reads 1 as a width, stops at "$" and ends up unchanged in the output, with no
        // argument used. Arguments already taken by * stay taken.
        if (j >= f.size() || !isKnownCode(f[j]) || next >= args.size()) {
            // Unknown, cut short, or no argument left: keep the text as written.
            std::size_t end = j < f.size() ? j + 1 : f.size();
            out.append(f.substr(pct, end - pct));
            i = end;
            continue;
        }
        c.code = f[j];
        appendConversion(out, c, args[next++]);
        i = j + 1;
    }
    return out;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double,
// independent of locale.
std::string shortestDecimal(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Has its own overload because widening first would show 0.1f as 0.10000000149011612 instead of
// 0.1.
std::string shortestDecimal(float value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace foundation
