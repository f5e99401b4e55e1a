// A simulated phone's lock-screen host booted in a temporary device root on the virtual clock, and
// small helpers for hooking host methods the way the add-on does.
#pragma once

#include "device/springboard/Springboard.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hosttest {

inline constexpr double kStartTime = 1'750'000'000; // a fixed moment on the virtual clock

class HostTest : public ::testing::Test {
protected:
    void SetUp() override { NSRunLoop::mainRunLoop()->useVirtualClock(kStartTime); }
    void TearDown() override { board.reset(); }

    springboard::Configuration config() const {
        springboard::Configuration c;
        c.deviceRoot = root.path();
        return c;
    }
    // Boots and insists on success.
    springboard::Springboard& boot(springboard::Configuration c) {
        board = std::make_unique<springboard::Springboard>(std::move(c));
        const foundation::Status status = board->boot();
        EXPECT_TRUE(status.ok()) << status.error();
        return *board;
    }
    springboard::Springboard& boot() { return boot(config()); }

    static void advance(double seconds) { NSRunLoop::mainRunLoop()->runFor(seconds); }
    UIView* part(const char* ivar) const {
        return cast<UIView>(rt::ivarNamed(board->lockScreenView(), ivar));
    }

    testsupport::TempRoot root;
    std::unique_ptr<springboard::Springboard> board;
};

// Messages the hooks saw, in order ("_setCurrentPage: 0").
inline std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

} // namespace hosttest
