// NSNumber: a boolean, an integer or a real, as property lists hold them.
//
// The two booleans are process-wide singletons, like the phone's kCFBooleanTrue and
// kCFBooleanFalse: `numberWithBool(true)` is always the same object as `NSNumber::yes()`, so code
// that compares a switch value by identity works. Readers convert between kinds: boolValue is
// "not zero", intValue truncates a real (saturating at the limits, NaN gives 0).
#pragma once

#include "platform/foundation/Types.h"
#include "platform/runtime/Object.h"

#include <string>

class NSNumber : public NSObject {
    RT_DECLARE_CLASS(NSNumber)
public:
    enum class Kind { Boolean, Integer, Real };

    NSNumber() = default; // the integer 0
    explicit NSNumber(NSInteger value) : kind_(Kind::Integer), integer_(value) {}
    explicit NSNumber(double value) : kind_(Kind::Real), real_(value) {}

    static NSNumber* yes();
    static NSNumber* no();
    static Ref<NSNumber> numberWithBool(bool value) { return value ? yes() : no(); }
    static Ref<NSNumber> numberWithInt(int value);
    static Ref<NSNumber> numberWithInteger(NSInteger value);
    static Ref<NSNumber> numberWithLongLong(long long value);
    static Ref<NSNumber> numberWithFloat(float value);
    static Ref<NSNumber> numberWithDouble(double value);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] bool isBoolean() const { return kind_ == Kind::Boolean; }
    [[nodiscard]] bool boolValue() const;
    [[nodiscard]] int intValue() const;
    [[nodiscard]] NSInteger integerValue() const;
    [[nodiscard]] long long longLongValue() const { return integerValue(); }
    [[nodiscard]] float floatValue() const;
    [[nodiscard]] double doubleValue() const;

    // Equal values are equal whatever the kind: @YES equals @1, @2 equals @2.0.
    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] bool isEqualToNumber(const NSNumber* other) const { return isEqual(other); }
    [[nodiscard]] NSComparisonResult compare(const NSNumber* other) const;
    // "1"/"0" for booleans, the decimal value otherwise ("0.4", "-3").
    [[nodiscard]] std::string description() const override;

private:
    Kind kind_ = Kind::Integer;
    bool single_ = false;   // made from a float: described with float precision
    NSInteger integer_ = 0; // Boolean (0 or 1) and Integer
    double real_ = 0;       // Real
};
