// The small shared vocabulary of the foundation layer: the phone's integer and time types, the
// "not found" index, comparison results, and the exceptions raised for a caller's fault.
//
// Errors that can happen at run time (a missing file, a bad property list) are values: null
// results and NSError out-parameters. An index outside a collection or a null object added to
// one is a fault of the calling code; the phone raises an exception for it, and so do we, with a
// message in the phone's words.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>

using NSInteger = std::int64_t;
using NSUInteger = std::uint64_t;
using NSTimeInterval = double; // seconds

// What indexOfObject answers when the object is absent.
inline constexpr NSUInteger NSNotFound =
    static_cast<NSUInteger>(std::numeric_limits<NSInteger>::max());

enum NSComparisonResult : NSInteger {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};

// An index outside a collection ("NSRangeException" on the phone).
struct NSRangeException : std::out_of_range {
    using std::out_of_range::out_of_range;
};

// A null object where the phone requires one ("NSInvalidArgumentException").
struct NSInvalidArgumentException : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The encodings a property list can be written in.
enum class NSPropertyListFormat { XML, Binary };
