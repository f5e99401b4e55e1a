// Text formatting in the phone's printf style, type-safe.
//
// `foundation::format("%@ has %d items", name, count)` captures every argument together with its
// C++ type (no C varargs) and then walks the format. Conversions: %d %i %u %o %x %X %c, %f %F %e
// %E %g %G %a %A (with "%.Nf" precision), %s, %@, %p and %%, with the flags "-+ #0", a width and a
// precision ("*" takes them from an integer argument). Length modifiers (h, l, ll, q, z, ...) are
// accepted and ignored: the argument's own type decides its width.
//
// Nothing is undefined. An argument that does not fit its conversion is printed as well as it can
// be: a number under %s or %@ prints as a number, a string or object under %d prints as its text,
// a real under %d is truncated to an integer, an integer under %f is printed as a real. %@ prints
// an object's description() and "(null)" for a null object or string. A conversion without an
// argument, or one this formatter does not know (such as %n), is copied to the output as written.
// Extra arguments are ignored.
#pragma once

#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Object.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace foundation {

// One captured argument of a format call.
struct FormatArg {
    enum class Kind { Signed, Unsigned, Real, Text, Object, Pointer };
    Kind kind = Kind::Signed;
    std::int64_t integer = 0;         // Signed
    std::uint64_t unsignedValue = 0;  // Unsigned
    double real = 0;                  // Real
    std::string_view text;            // Text
    bool nullText = false;            // Text: a null C string
    const NSObject* object = nullptr; // Object (null prints "(null)")
    const void* pointer = nullptr;    // Pointer
    unsigned bytes = 8;               // Signed/Unsigned: the width of the C++ type, for %u and %x

    template <class T> static FormatArg of(const T& value);
};

// Formats `format` with the captured arguments; see the header comment.
std::string formatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... A> std::string format(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return formatArgs(fmt, {});
    } else {
        const FormatArg captured[] = {FormatArg::of(args)...};
        return formatArgs(fmt, captured);
    }
}

// The shortest decimal text that reads back as the same double: "0.4", "2.5", "1e+20", "nan".
std::string shortestDecimal(double value);
// The same for a float, so that 0.4f prints as "0.4".
std::string shortestDecimal(float value);

namespace detail {
template <class T> struct IsReference : std::false_type {};
template <class T> struct IsReference<Ref<T>> : std::true_type {};
template <class T> struct IsReference<Weak<T>> : std::true_type {};
template <class T> inline constexpr bool kUnsupported = false;
} // namespace detail

template <class T> FormatArg FormatArg::of(const T& value) {
    using D = std::remove_cv_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<D, bool>) {
        a.kind = Kind::Signed;
        a.integer = value ? 1 : 0;
        a.bytes = 1;
    } else if constexpr (std::is_enum_v<D>) {
        return of(static_cast<std::underlying_type_t<D>>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Kind::Signed;
        a.integer = static_cast<std::int64_t>(value);
        a.bytes = sizeof(D);
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Kind::Unsigned;
        a.unsignedValue = static_cast<std::uint64_t>(value);
        a.bytes = sizeof(D);
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = Kind::Real;
        a.real = static_cast<double>(value);
    } else if constexpr (std::is_same_v<D, std::nullptr_t>) {
        a.kind = Kind::Object;
    } else if constexpr (std::is_array_v<D>) {
        static_assert(std::is_same_v<std::remove_cv_t<std::remove_extent_t<D>>, char>,
                      "only character arrays can be formatted");
        a.kind = Kind::Text;
        a.text = std::string_view(value, strnlen(value, std::extent_v<D>));
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_same_v<P, char>) {
            a.kind = Kind::Text;
            if (value)
                a.text = value;
            else
                a.nullText = true;
        } else if constexpr (std::is_base_of_v<NSObject, P>) {
            a.kind = Kind::Object;
            a.object = value;
        } else {
            a.kind = Kind::Pointer;
            a.pointer = static_cast<const void*>(value);
        }
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        a.kind = Kind::Text;
        a.text = std::string_view(value);
    } else if constexpr (detail::IsReference<D>::value) {
        a.kind = Kind::Object;
        a.object = value.get();
    } else {
        static_assert(detail::kUnsupported<D>, "this type cannot be formatted");
    }
    return a;
}

} // namespace foundation

// Formats like stringWithFormat and writes the line to the system log.
template <class... A> void NSLog(std::string_view format, const A&... args) {
    foundation::SystemLog::shared().write(foundation::format(format, args...));
}
