// NSDate: an absolute moment, stored as seconds since the property-list epoch, 2001-01-01
// 00:00:00 UTC (the "reference date"). "Now" is the run loop's clock (RunLoop.h), so dates follow
// the virtual clock in tests and offline rendering.
#pragma once

#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <string>

class NSDate : public NSObject {
    RT_DECLARE_CLASS(NSDate)
public:
    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr NSTimeInterval kReferenceDateSince1970 = 978307200.0;

    NSDate() = default; // the reference date itself
    explicit NSDate(NSTimeInterval sinceReferenceDate) : seconds_(sinceReferenceDate) {}

    static Ref<NSDate> date();
    static Ref<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
    static Ref<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    [[nodiscard]] Ref<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const;

    // Seconds from `other` to this date: positive when this one is later. A null `other` gives 0.
    [[nodiscard]] NSTimeInterval timeIntervalSinceDate(const NSDate* other) const;
    [[nodiscard]] NSTimeInterval timeIntervalSinceNow() const;
    [[nodiscard]] NSTimeInterval timeIntervalSince1970() const;
    [[nodiscard]] NSTimeInterval timeIntervalSinceReferenceDate() const { return seconds_; }

    [[nodiscard]] NSComparisonResult compare(const NSDate* other) const;
    // The earlier or later of the two; this date when `other` is null or they are equal.
    [[nodiscard]] Ref<NSDate> earlierDate(const NSDate* other) const;
    [[nodiscard]] Ref<NSDate> laterDate(const NSDate* other) const;
    [[nodiscard]] bool isEqualToDate(const NSDate* other) const { return isEqual(other); }
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    // "2026-12-18 13:00:00 +0000" (whole seconds, UTC).
    [[nodiscard]] std::string description() const override;

private:
    NSTimeInterval seconds_ = 0;
};
