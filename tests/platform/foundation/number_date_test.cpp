/*
 * Checks numbers and dates as value objects: how a number reads as another kind, how both compare,
 * and where a date gets the current time. A number keeps the kind it was made with and converts on
 * reading, while the two booleans are shared objects compared by pointer. The current time comes
 * from the main run loop's clock, which is shared by the process; the clock test makes it virtual
 * and moves it with runFor.
 */
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Runtime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(NSNumber, BooleansAreTwoSingletons) {
    EXPECT_EQ(NSNumber::numberWithBool(true).get(), NSNumber::yes());
    EXPECT_EQ(NSNumber::numberWithBool(false).get(), NSNumber::no());
    EXPECT_NE(NSNumber::yes(), NSNumber::no());
    EXPECT_TRUE(NSNumber::yes()->isBoolean());
    // Being a boolean depends on how the number was made, not on its value: 1 equals yes but is
    // not one.
    EXPECT_FALSE(NSNumber::numberWithInt(1)->isBoolean());
    // Releasing a reference never frees a singleton.
    for (int i = 0; i < 3; ++i)
        Ref<NSNumber> r = NSNumber::numberWithBool(true);
    EXPECT_TRUE(NSNumber::yes()->boolValue());
    EXPECT_TRUE(NSNumber::yes()->isKindOfClass(objc_getClass("NSNumber")));
}

TEST(NSNumber, ReadsAcrossKinds) {
    struct Case {
        Ref<NSNumber> n;
        bool boolean;
        int integer;
        double real;
        std::string text;
    };
    // Reals are cut toward zero, so 0.75 reads as 0 and 2.9 as 2, and a real too large for an int
    // gives the largest int. An integer that is too wide keeps its low 32 bits instead, so 1 << 40
    // reads as 0. boolValue looks at the full value: 0.75 and 1 << 40 are true although their
    // intValue is 0.
    const Case cases[] = {
        {NSNumber::numberWithBool(true), true, 1, 1.0, "1"},
        {NSNumber::numberWithBool(false), false, 0, 0.0, "0"},
        {NSNumber::numberWithInt(-3), true, -3, -3.0, "-3"},
        {NSNumber::numberWithInteger(0), false, 0, 0.0, "0"},
        {NSNumber::numberWithDouble(0.75), true, 0, 0.75, "0.75"},
        {NSNumber::numberWithDouble(2.9), true, 2, 2.9, "2.9"},
        {NSNumber::numberWithFloat(0.4f), true, 0, static_cast<double>(0.4f), "0.4"},
        {NSNumber::numberWithDouble(1e300), true, std::numeric_limits<int>::max(), 1e300, "1e+300"},
        {NSNumber::numberWithLongLong(1LL << 40), true, 0, 1099511627776.0, "1099511627776"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n->boolValue(), c.boolean) << c.text;
        EXPECT_EQ(c.n->intValue(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(c.n->doubleValue(), c.real) << c.text;
        // The 0.4f row prints "0.4" although its double value is slightly more, so the text is
        // made at float precision.
        EXPECT_EQ(c.n->description(), c.text);
    }
    EXPECT_FLOAT_EQ(NSNumber::numberWithDouble(0.4)->floatValue(), 0.4f);
    // NaN has no integer value and a plain C++ cast of it is undefined, so 0 is the agreed result.
    EXPECT_EQ(NSNumber::numberWithDouble(std::nan(""))->integerValue(), 0);
    EXPECT_TRUE(std::isinf(NSNumber::numberWithDouble(1e300)->floatValue()));
}

TEST(NSNumber, EqualityComparesValues) {
    EXPECT_TRUE(NSNumber::numberWithInt(2)->isEqual(NSNumber::numberWithDouble(2.0)));
    EXPECT_TRUE(NSNumber::yes()->isEqual(NSNumber::numberWithInt(1)));
    EXPECT_FALSE(NSNumber::numberWithInt(2)->isEqual(NSNumber::numberWithDouble(2.5)));
    // An object of another class is simply unequal, not an error.
    EXPECT_FALSE(NSNumber::numberWithInt(1)->isEqual(make<NSObject>()));
    // The integer is not compared with a truncated 1.5, which would make the two equal.
    EXPECT_EQ(NSNumber::numberWithInt(1)->compare(NSNumber::numberWithDouble(1.5)),
              NSOrderedAscending);
    // Large integers compare exactly, not through doubles.
    EXPECT_FALSE(NSNumber::numberWithInteger((1LL << 60) + 1)
                     ->isEqual(NSNumber::numberWithInteger(1LL << 60)));
}

TEST(NSDate, NowIsTheRunLoopClock) {
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    loop->useVirtualClock(1'800'000'000.0);
    Ref<NSDate> now = NSDate::date();
    Ref<NSDate> later = NSDate::dateWithTimeIntervalSinceNow(60);
    EXPECT_EQ(now->timeIntervalSince1970(), 1'800'000'000.0);
    EXPECT_EQ(later->timeIntervalSinceDate(now), 60.0);
    EXPECT_EQ(now->timeIntervalSinceDate(later), -60.0);
    EXPECT_EQ(later->timeIntervalSinceDate(NSDate::date()), 60.0);
    // A date is a fixed instant. Moving the clock by 10 leaves "later" 50 seconds ahead and puts a
    // new "now" 10 seconds after the old one.
    loop->runFor(10);
    EXPECT_DOUBLE_EQ(later->timeIntervalSinceNow(), 50.0);
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceNow(0)->timeIntervalSinceDate(now), 10.0);
}

TEST(NSDate, UsesThePropertyListEpochAndPrintsInUtc) {
    // The reference date is 2001-01-01 00:00:00 UTC, 978307200 seconds after the start of 1970.
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(0)->timeIntervalSince1970(),
              978307200.0);
    EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(978307200.0)->timeIntervalSinceReferenceDate(),
              0.0);
    struct Case {
        double since1970;
        const char* text;
    };
    // Fractions are dropped, not rounded: .999 stays in the same second, and half a second before
    // 2001 prints as 23:59:59 of the day before.
    const Case cases[] = {
        {1797598800.0, "2026-12-18 13:00:00 +0000"}, {1797598800.999, "2026-12-18 13:00:00 +0000"},
        {978307200.0, "2001-01-01 00:00:00 +0000"},  {978307199.5, "2000-12-31 23:59:59 +0000"},
        {0.0, "1970-01-01 00:00:00 +0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(c.since1970)->description(), c.text);
}

TEST(NSDate, ComparesAndPicksEarlierAndLater) {
    Ref<NSDate> a = NSDate::dateWithTimeIntervalSinceReferenceDate(10);
    Ref<NSDate> b = NSDate::dateWithTimeIntervalSinceReferenceDate(20);
    EXPECT_EQ(a->compare(b), NSOrderedAscending);
    EXPECT_EQ(b->compare(a), NSOrderedDescending);
    EXPECT_EQ(a->compare(NSDate::dateWithTimeIntervalSinceReferenceDate(10)), NSOrderedSame);
    // Compares pointers: the result is one of the two dates itself, not an equal copy.
    EXPECT_EQ(a->earlierDate(b).get(), a.get());
    EXPECT_EQ(a->laterDate(b).get(), b.get());
    // A null argument does not take part in the choice, so the receiver is returned.
    EXPECT_EQ(b->earlierDate(nullptr).get(), b.get());
    EXPECT_TRUE(a->isEqual(NSDate::dateWithTimeIntervalSinceReferenceDate(10)));
    EXPECT_FALSE(a->isEqual(b));
}
