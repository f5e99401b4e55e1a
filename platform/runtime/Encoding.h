// Type encodings derived from C++ signatures, in the phone's published notation.
//
// Every method carries the encoding of its signature: the result type, then "@" for the receiver
// and ":" for the selector, then one code per argument ("v@:@q" is `void f(id, SEL, id, int64)`).
// A message send derives the encoding of the call from its C++ types and refuses a method whose
// encoding differs, so a mismatch is caught where it happens instead of corrupting arguments.
//
// Method implementations are written with canonical parameter types: `id` for every object,
// `NSBlock*` for a block, `Ref<NSObject>` for an object result. Calls may pass any object pointer or
// `Ref<T>`; `Canon<T>` maps them onto the canonical types. A struct joins the notation by
// specialising `rt::TypeEncoding` (see platform/ui/Geometry.h for points and rectangles).
#pragma once

#include "platform/runtime/Object.h"

#include <cstdint>
#include <string>
#include <type_traits>

class NSBlock;

namespace rt {

template <class T, class = void> struct TypeEncoding; // specialised per type

// The codes, one line a type.
#define RT_ENCODING(Type, Code)                                                                    \
    template <> struct TypeEncoding<Type> {                                                        \
        static constexpr const char* value = Code;                                                 \
    };
RT_ENCODING(void, "v")
RT_ENCODING(signed char, "c")
RT_ENCODING(char, "c")
RT_ENCODING(unsigned char, "C")
RT_ENCODING(short, "s")
RT_ENCODING(int, "i")
RT_ENCODING(unsigned int, "I")
RT_ENCODING(long, "q")
RT_ENCODING(long long, "q")
RT_ENCODING(unsigned long, "Q")
RT_ENCODING(unsigned long long, "Q")
RT_ENCODING(float, "f")
RT_ENCODING(double, "d")
RT_ENCODING(bool, "B")
RT_ENCODING(SEL, ":")
RT_ENCODING(Class, "#")
RT_ENCODING(id, "@")
RT_ENCODING(NSBlock*, "@?")
RT_ENCODING(Ref<NSObject>, "@")
#undef RT_ENCODING

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
    using element = T;
};

template <class T> constexpr bool isObjectPointer() {
    if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        return std::is_base_of_v<NSObject, P>;
    } else {
        return false;
    }
}

// The canonical parameter type a call argument travels as.
template <class T> auto canonOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) return static_cast<id>(nullptr);
    else if constexpr (std::is_same_v<U, Class>) return static_cast<Class>(nullptr);
    else if constexpr (IsRef<U>::value) return canonOf<typename IsRef<U>::element*>();
    else if constexpr (isObjectPointer<U>()) {
        if constexpr (std::is_base_of_v<NSBlock, std::remove_pointer_t<U>>)
            return static_cast<NSBlock*>(nullptr);
        else
            return static_cast<id>(nullptr);
    } else if constexpr (std::is_same_v<U, long> || std::is_same_v<U, long long>)
        return std::int64_t{};
    else if constexpr (std::is_same_v<U, unsigned long> || std::is_same_v<U, unsigned long long>)
        return std::uint64_t{};
    else if constexpr (std::is_same_v<U, char>) return static_cast<signed char>(0);
    else return U{};
}
template <class T> using Canon = decltype(canonOf<T>());

// The canonical result type: objects come back as strong references.
template <class R> auto canonResultOf() {
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<U>) return;
    else if constexpr (IsRef<U>::value) return Ref<NSObject>{};
    else {
        static_assert(!isObjectPointer<U>(), "an object result is returned as Ref<T>");
        return Canon<U>{};
    }
}
template <class R> using CanonResult = decltype(canonResultOf<R>());

template <class T> const char* encodingOf() {
    return TypeEncoding<std::remove_cvref_t<T>>::value;
}

// The encoding of a method `R f(id, SEL, A...)`.
template <class R, class... A> const std::string& signatureEncoding() {
    static const std::string enc = [] {
        std::string s = encodingOf<CanonResult<R>>();
        s += "@:";
        ((s += encodingOf<Canon<A>>()), ...);
        return s;
    }();
    return enc;
}

} // namespace rt
