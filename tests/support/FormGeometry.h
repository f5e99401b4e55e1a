// Comparing the geometry the forms set with the geometry a test works out.
#pragma once

#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace testsupport {

inline void expectRect(CGRect actual, CGRect expected, double tolerance, const std::string& what) {
    expected = CGRectStandardize(expected);
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance) << what;
}

inline void expectTransform(const CGAffineTransform& actual, const CGAffineTransform& expected,
                            double tolerance, const std::string& what) {
    const double a[6] = {actual.a, actual.b, actual.c, actual.d, actual.tx, actual.ty};
    const double e[6] = {expected.a, expected.b, expected.c, expected.d, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(a[i], e[i], tolerance) << what << " entry " << i;
}

// A turn by `angle`, an enlargement `scale` and a push (dx, dy) taken in the turned, enlarged
// frame.
inline CGAffineTransform turnedGrownPushed(double angle, double scale, double dx, double dy) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    return {scale * cs,
            scale * sn,
            -scale * sn,
            scale * cs,
            scale * (dx * cs - dy * sn),
            scale * (dx * sn + dy * cs)};
}

// A turn by `theta` followed by a push of `theta` points along the turned downward axis.
inline CGAffineTransform turnedAndPushedDown(double theta) {
    return {std::cos(theta), std::sin(theta),          -std::sin(theta),
            std::cos(theta), -theta * std::sin(theta), theta * std::cos(theta)};
}

} // namespace testsupport
