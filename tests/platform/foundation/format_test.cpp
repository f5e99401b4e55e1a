/*
 * Pins down how the printf-style formatter turns arguments into text, including %@ for objects,
 * and how NSLog puts a formatted line into the system log. Two tests are tables whose actual texts
 * are built first and compared afterwards in a loop. The log test uses state shared by the
 * process, the main run loop's clock and the system log, so it sets the one and clears the other
 * before logging.
 */
#include "platform/foundation/Format.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(Format, ConversionsMatchThePhone) {
    Ref<NSString> name = make<NSString>("Memo 3");
    NSString* rawName = name.get();
    Ref<NSString> none;
    // A typed variable, so the formatter receives a null C string here and not a bare nullptr;
    // both print as "(null)".
    const char* nullText = nullptr;
    struct Case {
        std::string actual, expected;
    };
    // The argument's own type sets the width, so INT64_MIN prints whole under a plain %d. Exact
    // ties round to the even digit: 2.5 under %.0f gives 2, 2.25 under %5.1f gives 2.2 and 0.25
    // with one decimal gives 0.2. A star takes its width or precision from the argument before the
    // value.
    const Case cases[] = {
        {NSString::stringWithFormat("%d", 42)->string(), "42"},
        {NSString::stringWithFormat("%i|%d", -7, INT64_MIN)->string(), "-7|-9223372036854775808"},
        {NSString::stringWithFormat("%ld %lu", 5L, 18446744073709551615UL)->string(),
         "5 18446744073709551615"},
        {NSString::stringWithFormat("%u", 3000000000U)->string(), "3000000000"},
        {NSString::stringWithFormat("%f", 0.4)->string(), "0.400000"},
        {NSString::stringWithFormat("%.2f|%.0f", 3.14159, 2.5)->string(), "3.14|2"},
        {NSString::stringWithFormat("%5.1f|%-6d|%03d", 2.25f, 7, 5)->string(), "  2.2|7     |005"},
        {NSString::stringWithFormat("%s and %s", "a", std::string("b"))->string(), "a and b"},
        {NSString::stringWithFormat("%@", name)->string(), "Memo 3"},
        {NSString::stringWithFormat("%@", rawName)->string(), "Memo 3"},
        {NSString::stringWithFormat("/var/mobile/Library/Ondaline/timers/recordings/%@.m4a", name)
             ->string(),
         "/var/mobile/Library/Ondaline/timers/recordings/Memo 3.m4a"},
        {NSString::stringWithFormat("%@|%@|%s", none, nullptr, nullText)->string(),
         "(null)|(null)|(null)"},
        {NSString::stringWithFormat("%@ %@", NSNumber::numberWithFloat(0.4f),
                                    NSNumber::numberWithBool(true))
             ->string(),
         "0.4 1"},
        {NSString::stringWithFormat("100%%")->string(), "100%"},
        {NSString::stringWithFormat("%x %X %o %c", 255, 255, 8, 'A')->string(), "ff FF 10 A"},
        {NSString::stringWithFormat("%*d|%.*f", 4, 7, 1, 0.25)->string(), "   7|0.2"},
        {NSString::stringWithFormat("plain text")->string(), "plain text"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The formatter works from the type of the argument actually passed, so a mismatch, undefined in
// C's printf, has a fixed result here.
TEST(Format, MismatchedOrMissingArgumentsAreFormattedAsWellAsPossible) {
    Ref<NSString> name = make<NSString>("x");
    struct Case {
        std::string actual, expected;
    };
    // %n is printed as it stands, so unlike in C it stores nothing through an argument. A
    // precision cuts text (%.3s makes "abc" of "abcdef") and a width pads it. The row with the
    // huge width turns its length check into a word to fit the table: the output may not exceed
    // 4096 bytes.
    const Case cases[] = {
        {foundation::format("%d", 2.9), "2"},         // a real under %d is truncated
        {foundation::format("%d", 1e300), "1e+300"},  // ... unless no integer can hold it
        {foundation::format("%f", 3), "3.000000"},    // an integer under %f
        {foundation::format("%s", 12), "12"},         // a number under %s
        {foundation::format("%@", 0.5), "0.5"},       // ... and under %@
        {foundation::format("%d", "seven"), "seven"}, // text under %d
        {foundation::format("%d", name), "x"},        // an object under %d
        {foundation::format("%u", -1), "4294967295"}, // the bits of the argument's own width
        {foundation::format("%lu", -1LL), "18446744073709551615"},
        {foundation::format("%d", 4000000000U), "4000000000"}, // an unsigned value keeps its value
        {foundation::format("%d and %d", 1), "1 and %d"},      // a missing argument stays
        {foundation::format("%n%k", 1), "%n%k"},               // unknown conversions stay
        {foundation::format("%", 1), "%"},
        {foundation::format("%d", true), "1"},
        {foundation::format("%s", std::string_view("view")), "view"},
        {foundation::format("%.3s|%5s|%-4s|", "abcdef", "ab", "cd"), "abc|   ab|cd  |"},
        {foundation::format("%d", 1, 2, 3), "1"}, // extra arguments are ignored
        {foundation::format("%99999999d", 1).size() <= 4096 ? "capped" : "uncapped", "capped"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
    // The text for a null pointer is left open; it just must not be empty.
    EXPECT_EQ(foundation::format("%p", static_cast<void*>(nullptr)).empty(), false);
}

TEST(Format, NSLogWritesTheFormattedLineToTheSystemLog) {
    // A virtual clock stands still between calls, so the time of the logged line can be compared
    // exactly.
    NSRunLoop::mainRunLoop()->useVirtualClock(1000.0);
    // Lines logged earlier in the process would otherwise break the count of one below.
    foundation::SystemLog::shared().clear();
    NSLog("Ondaline: saved %@ (%d s)", make<NSString>("Memo 1"), 12);
    const auto& lines = foundation::SystemLog::shared().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Ondaline: saved Memo 1 (12 s)");
    EXPECT_EQ(lines[0].time, 1000.0);
}
