/*
 * Holds one value as an integer or a double and converts it on reading, with kind_ deciding which
 * of the two fields counts. Booleans are two shared objects stored as the integers 0 and 1, while
 * the factories below make a new object per call. Equality rests on compare, so both follow the
 * same numeric rules.
 */
#include "platform/foundation/NSNumber.h"

#include "platform/foundation/Format.h"
#include "platform/runtime/Runtime.h"

#include <cmath>
#include <limits>

RT_DEFINE_CLASS(NSNumber, NSObject)

namespace {
NSNumber* makeBoolean(bool value) {
    Ref<NSNumber> n = make<NSNumber>(NSInteger{value ? 1 : 0});
    rt::ObjectAccess::makeImmortal(n.get());
    return n.leak();
}

template <class I> I saturate(double d) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (d >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(d);
}
} // namespace

NSNumber* NSNumber::yes() {
    static NSNumber* value = [] {
        NSNumber* n = makeBoolean(true);
        // The integer constructor set Kind::Integer, so the kind is changed here, where private
        // members can be reached; without this isBoolean() would be false.
        n->kind_ = Kind::Boolean;
        return n;
    }();
    return value;
}

NSNumber* NSNumber::no() {
    static NSNumber* value = [] {
        NSNumber* n = makeBoolean(false);
        n->kind_ = Kind::Boolean;
        return n;
    }();
    return value;
}

Ref<NSNumber> NSNumber::numberWithInt(int value) {
    return make<NSNumber>(NSInteger{value});
}
Ref<NSNumber> NSNumber::numberWithInteger(NSInteger value) {
    return make<NSNumber>(value);
}
Ref<NSNumber> NSNumber::numberWithLongLong(long long value) {
    return make<NSNumber>(static_cast<NSInteger>(value));
}
Ref<NSNumber> NSNumber::numberWithFloat(float value) {
    Ref<NSNumber> n = make<NSNumber>(static_cast<double>(value));
    // Widened to double, 0.4f is about 0.400000006; the flag makes description print 0.4.
    n->single_ = true;
    return n;
}
Ref<NSNumber> NSNumber::numberWithDouble(double value) {
    return make<NSNumber>(value);
}

bool NSNumber::boolValue() const {
    return kind_ == Kind::Real ? real_ != 0 : integer_ != 0;
}

NSInteger NSNumber::integerValue() const {
    return kind_ == Kind::Real ? saturate<NSInteger>(real_) : integer_;
}

// Reals saturate and integers wrap: the real 3e9 gives 2147483647, while the integer 4294967297
// gives 1.
int NSNumber::intValue() const {
    if (kind_ == Kind::Real) return saturate<int>(real_);
    // Wraps like the phone's conversion of a 64-bit value, with defined behaviour.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(integer_)));
}

double NSNumber::doubleValue() const {
    return kind_ == Kind::Real ? real_ : static_cast<double>(integer_);
}

float NSNumber::floatValue() const {
    double d = doubleValue();
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return d > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool NSNumber::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* n = dynamic_cast<const NSNumber*>(other);
    return n && compare(n) == NSOrderedSame;
}

NSComparisonResult NSNumber::compare(const NSNumber* other) const {
    if (!other) return NSOrderedDescending;
    // Compared as integers because a double cannot tell 9007199254740993 from 9007199254740992. A
    // pair with a real in it goes through double.
    if (kind_ != Kind::Real && other->kind_ != Kind::Real) {
        if (integer_ == other->integer_) return NSOrderedSame;
        return integer_ < other->integer_ ? NSOrderedAscending : NSOrderedDescending;
    }
    double a = doubleValue(), b = other->doubleValue();
    if (a < b) return NSOrderedAscending;
    if (a > b) return NSOrderedDescending;
    return NSOrderedSame; // equal, or a NaN is involved
}

std::string NSNumber::description() const {
    if (kind_ != Kind::Real) return std::to_string(integer_);
    if (single_) return foundation::shortestDecimal(static_cast<float>(real_));
    return foundation::shortestDecimal(real_);
}
