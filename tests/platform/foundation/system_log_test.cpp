#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemLog.h"

#include <gtest/gtest.h>

using foundation::SystemLog;

// The log keeps its newest lines: the oldest go first, and a smaller capacity lets them go at
// once.
TEST(SystemLog, KeepsTheLastLines) {
    NSRunLoop::mainRunLoop()->useVirtualClock(0.0);
    SystemLog& log = SystemLog::shared();
    log.clear();
    EXPECT_EQ(log.capacity(), SystemLog::kDefaultCapacity);
    log.setCapacity(3);
    for (int i = 1; i <= 5; ++i) log.write("line " + std::to_string(i));
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines().front().text, "line 3");
    EXPECT_EQ(log.lines().back().text, "line 5");
    EXPECT_EQ(log.droppedLines(), 2u);

    log.setCapacity(1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front().text, "line 5");
    log.setCapacity(0); // at least one line
    EXPECT_EQ(log.capacity(), 1u);
    log.write("line 6");
    EXPECT_EQ(log.lines().front().text, "line 6");
    EXPECT_EQ(log.droppedLines(), 5u);
}
