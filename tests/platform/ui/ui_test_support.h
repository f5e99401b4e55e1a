// Helpers shared by the UI toolkit's tests: approximate rectangle comparison, system-log
// counting and run-time classes made once per process.
#pragma once

#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace uitest {

inline void expectRectNear(CGRect actual, CGRect expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance)
        << actual << " vs " << expected;
}

inline void expectPointNear(CGPoint actual, CGPoint expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << actual << " vs " << expected;
}

// Lines of the system log that contain `text`.
inline long logLinesContaining(const std::string& text) {
    const auto& lines = foundation::SystemLog::shared().lines();
    return std::count_if(lines.begin(), lines.end(), [&](const foundation::LogLine& l) {
        return l.text.find(text) != std::string::npos;
    });
}

// A class made at run time the first time it is asked for (tests may share a process).
inline Class runtimeClass(const char* name, Class superclass,
                          const std::function<void(Class)>& setUp) {
    if (Class existing = objc_getClass(name)) return existing;
    Class cls = objc_allocateClassPair(superclass, name);
    setUp(cls);
    objc_registerClassPair(cls);
    return cls;
}

} // namespace uitest
