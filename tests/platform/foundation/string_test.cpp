/*
 * Checks NSString through sample inputs and expected results: identity and equality, UTF-16
 * length, lenient number parsing, limits, and splitting and joining paths. Strings are built
 * through the helper S, and the tests share no state, so they can run in any order. The
 * table-driven tests loop over local Case rows and print the input when a check fails, so a new
 * case needs only a new row.
 */
#include "platform/foundation/NSString.h"
#include "platform/runtime/Runtime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {
Ref<NSString> S(const char* text) {
    return make<NSString>(text);
}
} // namespace

TEST(NSString, IsARuntimeClassWithValueEquality) {
    // Two separate objects with the same text, so equality has to compare contents and not
    // addresses.
    Ref<NSString> a = S("bars"), b = S("bars");
    EXPECT_EQ(objc_getClass("NSString"), NSString::nativeClass());
    EXPECT_TRUE(a->isKindOfClass(objc_getClass("NSString")));
    EXPECT_TRUE(a->isKindOfClass(NSObject::nativeClass()));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_TRUE(a->isEqualToString("bars"));
    EXPECT_FALSE(a->isEqualToString("Bars")); // case-sensitive
    EXPECT_FALSE(a->isEqual(S("bars ")));
    // An object of another class compares unequal instead of being read as a string.
    EXPECT_FALSE(a->isEqual(make<NSObject>()));
    // The cast gives the null an object type, since the method also accepts plain text.
    EXPECT_FALSE(a->isEqualToString(static_cast<NSString*>(nullptr)));
    EXPECT_EQ(a->description(), "bars");
    // A null C string yields a null reference, not an empty string.
    EXPECT_FALSE(NSString::stringWithUTF8String(nullptr));
    EXPECT_TRUE(S("recording.m4a")->hasSuffix(".m4a"));
    EXPECT_TRUE(S("/var/mobile")->hasPrefix(S("/var")));
    EXPECT_FALSE(S("/var")->hasPrefix("/var/mobile"));
    EXPECT_EQ(S("Memo ")->stringByAppendingString("3")->string(), "Memo 3");
}

TEST(NSString, LengthCountsUtf16Units) {
    struct Case {
        const char* text;
        NSUInteger length;
    };
    // The microphone lies above U+FFFF and so takes two units. The cut sequence starts with a byte
    // that announces three, but only two are there, so each counts as one. The literal with the
    // invalid byte is split because "b" is a hex digit and would otherwise join the escape.
    const Case cases[] = {
        {"", 0},
        {"bars", 4},
        {"h\xC3\xA9llo", 5},     // é: two bytes, one unit
        {"\xE2\x9C\x93", 1},     // ✓
        {"\xF0\x9F\x8E\xA4", 2}, // 🎤: a surrogate pair
        {"a\xFF"
         "b",
         3},             // an invalid byte counts alone
        {"\xE2\x9C", 2}, // a cut sequence: its bytes count alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.text)->length(), c.length) << c.text;
}

TEST(NSString, InterpretsTextAsSettingsValues) {
    struct Case {
        const char* text;
        // Decided by the first character after blanks, a sign and leading zeros, not by the
        // numeric value: "007" reaches 7 and is true, while "0.75" reaches the dot and is false.
        bool boolean;
        // The longest numeric start counts and the rest is ignored, so "1e" gives 1 and "1,5"
        // gives 1. Hex and "inf", which strtod would accept, give 0.
        double real;
        // Stops at the first non-digit, exponent included: " 1e3" is 1 here but 1000 as a double.
        NSInteger integer;
    };
    const Case cases[] = {
        {"TRUE", true, 0, 0},        {"YES", true, 0, 0},     {"yes", true, 0, 0},
        {"true", true, 0, 0},        {"1", true, 1, 1},       {"007", true, 7, 7},
        {"  \t+9", true, 9, 9},      {"-5", true, -5, -5},    {"0001", true, 1, 1},
        {"FALSE", false, 0, 0},      {"NO", false, 0, 0},     {"0", false, 0, 0},
        {"", false, 0, 0},           {"-0", false, -0.0, 0},  {"+000", false, 0, 0},
        {"  ", false, 0, 0},         {"nope", false, 0, 0},   {"x1", false, 0, 0},
        {"0x1", false, 0, 0},        {".4", false, 0.4, 0},   {"0.75", false, 0.75, 0},
        {"2.5kg", true, 2.5, 2},     {" 1e3", true, 1000, 1}, {"1e", true, 1, 1},
        {"-.5", false, -0.5, 0},     {"5.", true, 5, 5},      {".", false, 0, 0},
        {"+-1", false, 0, 0},        {"inf", false, 0, 0},    {"1,5", true, 1, 1},
        {"1.5e-2x", true, 0.015, 1},
    };
    for (const auto& c : cases) {
        Ref<NSString> s = S(c.text);
        EXPECT_EQ(s->boolValue(), c.boolean) << '"' << c.text << '"';
        // This comparison treats -0.0 and 0.0 as equal, so the sign of "-0" is not checked.
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.real) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(s->floatValue(), static_cast<float>(c.real)) << '"' << c.text << '"';
        EXPECT_EQ(s->integerValue(), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(s->intValue(), static_cast<int>(c.integer)) << '"' << c.text << '"';
    }
}

TEST(NSString, NumbersOutOfRangeSaturateWithoutUndefinedBehaviour) {
    EXPECT_EQ(S("99999999999999999999")->integerValue(), std::numeric_limits<NSInteger>::max());
    EXPECT_EQ(S("-99999999999999999999")->integerValue(), std::numeric_limits<NSInteger>::min());
    // The exact minimum has no positive counterpart, so parsing the digits as a positive NSInteger
    // and then negating would overflow.
    EXPECT_EQ(S("-9223372036854775808")->integerValue(), std::numeric_limits<NSInteger>::min());
    // Fits NSInteger but exceeds int's 2147483647, so intValue has to clamp; keeping the low 32
    // bits would give -1294967296.
    EXPECT_EQ(S("3000000000")->intValue(), std::numeric_limits<int>::max());
    EXPECT_EQ(S("1e999")->doubleValue(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(S("-1e999")->doubleValue(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(S("1e-999")->doubleValue(), 0.0);
    // The fraction's leading zeros push the value further down than the exponent alone, and the
    // result still settles at zero.
    EXPECT_EQ(S("0.000000000000000000001e-999")->doubleValue(), 0.0);
    // Finite as a double, but far above float's maximum of about 3.4e38.
    EXPECT_TRUE(std::isinf(S("1e300")->floatValue()));
}

TEST(NSString, PathHelpersFollowThePhone) {
    struct Case {
        const char* path;
        // Trailing slashes are ignored, so "/tmp/lock/" gives "lock"; the root is its own last
        // component.
        const char* last;
        // Taken after the last dot of the last component. A leading dot does not count, as in
        // ".plist", nor does a dot in a parent directory, as in "/var/a.b/memo".
        const char* extension;
        // Trailing slashes go too, even with no extension to remove, but a double slash inside the
        // path stays. Only one dot is removed: "/scratch..tiff" leaves "/scratch.".
        const char* withoutExtension;
        // A lone relative name has an empty parent, while the root remains the root. All the
        // slashes before the last component go, so "/a//b" gives "/a".
        const char* parent;
    };
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch", "/tmp"},
        {"/tmp/scratch", "scratch", "", "/tmp/scratch", "/tmp"},
        {"/tmp/lock/", "lock", "", "/tmp/lock", "/tmp"},
        {"/tmp/", "tmp", "", "/tmp", "/"},
        {"/tmp", "tmp", "", "/tmp", "/"},
        {"/", "/", "", "/", "/"},
        {"", "", "", "", ""},
        {"scratch.tiff", "scratch.tiff", "tiff", "scratch", ""},
        {"scratch///", "scratch", "", "scratch", ""},
        {"/scratch..tiff", "scratch..tiff", "tiff", "/scratch.", "/"},
        {"scratch.bundle/", "scratch.bundle", "bundle", "scratch", ""},
        {".plist", ".plist", "", ".plist", ""},
        {"/var/a.b/memo", "memo", "", "/var/a.b/memo", "/var/a.b"},
        {"/var/mobile/Library/Ondaline/timers/recordings/Memo 1.m4a", "Memo 1.m4a", "m4a",
         "/var/mobile/Library/Ondaline/timers/recordings/Memo 1",
         "/var/mobile/Library/Ondaline/timers/recordings"},
        {"/a//b", "b", "", "/a//b", "/a"},
    };
    for (const auto& c : cases) {
        Ref<NSString> p = S(c.path);
        EXPECT_EQ(p->lastPathComponent()->string(), c.last) << c.path;
        EXPECT_EQ(p->pathExtension()->string(), c.extension) << c.path;
        EXPECT_EQ(p->stringByDeletingPathExtension()->string(), c.withoutExtension) << c.path;
        EXPECT_EQ(p->stringByDeletingLastPathComponent()->string(), c.parent) << c.path;
    }
}

TEST(NSString, AppendingAPathComponentJoinsWithOneSlash) {
    struct Case {
        const char* base;
        const char* part;
        const char* joined;
    };
    // An empty side adds no slash: "/tmp" with "" stays "/tmp", and "" with a name stays relative.
    // Surplus slashes at the join and at the end are dropped, and a part that starts with a slash
    // is still appended to the base instead of replacing it.
    const Case cases[] = {
        {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
        {"/", "scratch.tiff", "/scratch.tiff"},
        {"", "scratch.tiff", "scratch.tiff"},
        {"/tmp", "", "/tmp"},
        {"/tmp//", "a/", "/tmp/a"},
        {"/tmp", "/a", "/tmp/a"},
        {"", "", ""},
        {"/var/mobile/Library/Ondaline/timers/recordings/", "Memo.m4a",
         "/var/mobile/Library/Ondaline/timers/recordings/Memo.m4a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.base)->stringByAppendingPathComponent(c.part)->string(), c.joined)
            << c.base << " + " << c.part;
}
