// NSString: immutable text, stored as UTF-8 bytes.
//
// Text is kept as the bytes it was made from: a file name that is not valid UTF-8 stays the same
// bytes, so it still names its file. `length()` counts UTF-16 units as the phone does (a byte that
// is not part of a valid UTF-8 sequence counts as one unit).
//
// The path helpers follow the phone's rules on "/"-separated paths (see each one). The number
// readers interpret text the way property-list settings are read: `boolValue` looks at the first
// significant character, `floatValue` and `intValue` read the decimal number at the start.
//
// Functions that take text accept a `foundation::StringArg`: a C string, a std::string, a
// string_view, an NSString* or a Ref<NSString> (null reads as empty text).
#pragma once

#include "platform/foundation/Format.h"
#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <string>
#include <string_view>

class NSString;

namespace foundation {
// Borrowed text for an argument; valid for the call it is passed to.
struct StringArg {
    StringArg(const char* text) : view(text ? std::string_view(text) : std::string_view()) {}
    StringArg(const std::string& text) : view(text) {}
    StringArg(std::string_view text) : view(text) {}
    StringArg(const NSString* text);
    StringArg(const Ref<NSString>& text);
    template <class T, class = std::enable_if_t<std::is_base_of_v<NSString, T>>>
    StringArg(const Ref<T>& text) : StringArg(static_cast<const NSString*>(text.get())) {}

    std::string_view view;
    const NSString* object = nullptr; // the NSString given, when one was: it can be shared
};
} // namespace foundation

class NSString : public NSObject {
    RT_DECLARE_CLASS(NSString)
public:
    NSString() = default;
    explicit NSString(std::string text) : text_(std::move(text)) {}
    explicit NSString(std::string_view text) : text_(text) {}
    explicit NSString(const char* text) : text_(text ? text : "") {}

    // Null for a null pointer, as on the phone.
    static Ref<NSString> stringWithUTF8String(const char* text);
    static Ref<NSString> stringWithString(foundation::StringArg text);
    // printf-style, type-safe: see Format.h for the conversions.
    template <class... A>
    static Ref<NSString> stringWithFormat(std::string_view format, const A&... args) {
        return make<NSString>(foundation::format(format, args...));
    }

    [[nodiscard]] const char* UTF8String() const { return text_.c_str(); }
    [[nodiscard]] const std::string& string() const { return text_; }
    [[nodiscard]] std::string_view view() const { return text_; }
    // UTF-16 units, as the phone counts.
    [[nodiscard]] NSUInteger length() const;

    [[nodiscard]] bool isEqualToString(foundation::StringArg other) const;
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override { return text_; }
    [[nodiscard]] bool hasPrefix(foundation::StringArg prefix) const;
    [[nodiscard]] bool hasSuffix(foundation::StringArg suffix) const;
    [[nodiscard]] Ref<NSString> stringByAppendingString(foundation::StringArg tail) const;

    // Paths. "/tmp/scratch.tiff": last component "scratch.tiff", extension "tiff", without the
    // extension "/tmp/scratch", without the last component "/tmp". A trailing "/" is ignored
    // (except for "/" itself); a leading dot does not start an extension (".plist" has none).
    [[nodiscard]] Ref<NSString> lastPathComponent() const;
    [[nodiscard]] Ref<NSString> pathExtension() const;
    [[nodiscard]] Ref<NSString> stringByDeletingPathExtension() const;
    [[nodiscard]] Ref<NSString> stringByDeletingLastPathComponent() const;
    // Joins with one "/" and tidies the result: repeated "/" become one, a trailing "/" goes.
    [[nodiscard]] Ref<NSString> stringByAppendingPathComponent(foundation::StringArg part) const;

    // True when, after leading whitespace, an optional sign and any "0"s, the next character is
    // one of "YyTt" or a digit 1-9: "TRUE", "YES", "1", "007" are true; "FALSE", "NO", "0", "",
    // "-0" are false.
    [[nodiscard]] bool boolValue() const;
    // The decimal number at the start after leading whitespace (".4" is 0.4, "2.5kg" is 2.5), 0
    // when there is none. Overflow gives ±infinity (floats) or saturates (integers).
    [[nodiscard]] double doubleValue() const;
    [[nodiscard]] float floatValue() const;
    // The decimal integer at the start ("2.5" is 2); saturates at the type's limits.
    [[nodiscard]] int intValue() const;
    [[nodiscard]] NSInteger integerValue() const;

private:
    std::string text_;
};

namespace foundation {
inline StringArg::StringArg(const NSString* text) : object(text) {
    if (text) view = text->view();
}
inline StringArg::StringArg(const Ref<NSString>& text) : StringArg(text.get()) {}

// Text interpretation shared by NSString and the property-list readers.
bool textBoolValue(std::string_view text);
double textDoubleValue(std::string_view text);
NSInteger textIntegerValue(std::string_view text);
} // namespace foundation
