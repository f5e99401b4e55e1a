/*
 * Dates are kept as one double, seconds since the start of 2001, and the factories and accessors
 * here shift between that count, the count from 1970 and the run loop's clock. Arithmetic and
 * comparison work on the stored seconds alone. A calendar appears only in description, which
 * breaks the 1970 count into UTC parts for printing.
 */
#include "platform/foundation/NSDate.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UtcTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

RT_DEFINE_CLASS(NSDate, NSObject)

namespace {
// The run loop's clock counts from 1970, so a reading of 978307260 becomes 60.
NSTimeInterval nowSinceReferenceDate() {
    return NSRunLoop::mainRunLoop()->now() - NSDate::kReferenceDateSince1970;
}
} // namespace

Ref<NSDate> NSDate::date() {
    return make<NSDate>(nowSinceReferenceDate());
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
    return make<NSDate>(nowSinceReferenceDate() + seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
    return make<NSDate>(seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
    return make<NSDate>(seconds - kReferenceDateSince1970);
}

Ref<NSDate> NSDate::dateByAddingTimeInterval(NSTimeInterval seconds) const {
    return make<NSDate>(seconds_ + seconds);
}

NSTimeInterval NSDate::timeIntervalSinceDate(const NSDate* other) const {
    return other ? seconds_ - other->seconds_ : 0.0;
}

NSTimeInterval NSDate::timeIntervalSinceNow() const {
    return seconds_ - nowSinceReferenceDate();
}

NSTimeInterval NSDate::timeIntervalSince1970() const {
    return seconds_ + kReferenceDateSince1970;
}

// A null other sorts before any date.
NSComparisonResult NSDate::compare(const NSDate* other) const {
    if (!other) return NSOrderedDescending;
    if (seconds_ < other->seconds_) return NSOrderedAscending;
    if (seconds_ > other->seconds_) return NSOrderedDescending;
    return NSOrderedSame;
}

// Objects are shared without const: the result is one of the two dates, retained for the caller.
Ref<NSDate> NSDate::earlierDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->seconds_ < seconds_ ? other : this);
}

Ref<NSDate> NSDate::laterDate(const NSDate* other) const {
    return const_cast<NSDate*>(other && other->seconds_ > seconds_ ? other : this);
}

// Compares the doubles exactly, so two dates half a second apart are unequal even when their
// descriptions match.
bool NSDate::isEqual(const NSObject* other) const {
    auto* d = dynamic_cast<const NSDate*>(other);
    return d && d->seconds_ == seconds_;
}

std::string NSDate::description() const {
    // Floor rather than truncation keeps moments before 1970 in the right second: -0.5 becomes -1
    // and prints 23:59:59, not 00:00:00.
    double since1970 = std::floor(timeIntervalSince1970());
    // time_t and gmtime cover far more than any date a property list can hold.
    if (!std::isfinite(since1970) || std::fabs(since1970) > 1e15) return "(invalid date)";
    const std::optional<std::tm> tm = foundation::utcParts(static_cast<std::time_t>(since1970));
    if (!tm) return "(invalid date)";
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d +0000", tm->tm_year + 1900,
                  tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
    return buf;
}
