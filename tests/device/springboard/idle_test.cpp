/*
 * Follows the idle countdown from a lit screen through the backlight fade to the display going
 * off. Two hooks sit between the host and its own methods: one records each fade request and can
 * drop it, the other counts the display-off calls, and both write to file-level variables that the
 * tests read. A test boots the host, installs the hooks, then moves the clock by hand with
 * advance(), so the times are exact. Nothing here clears those variables and the counts start from
 * zero, so each test relies on fresh statics, as in a process of its own.
 */
#include "HostFixture.h"

#include "platform/runtime/Substrate.h"

using hosttest::HostTest;

namespace {

struct FadeCall {
    float factor;
    double duration;
    int source;
    // Run-loop time when the request arrived, on the same clock that advance() moves.
    double at;
};
std::vector<FadeCall> fades;
bool swallowFades = false;

void (*previousAnimate)(id, SEL, float, double, int, NSBlock*) = nullptr;
void animateHook(id self, SEL cmd, float factor, double duration, int source, NSBlock* completion) {
    fades.push_back({factor, duration, source, NSRunLoop::mainRunLoop()->now()});
    // Passing the call on is what makes the fade happen. When it is swallowed the completion is
    // dropped too, so the display stays on.
    if (!swallowFades) previousAnimate(self, cmd, factor, duration, source, completion);
}

int displayOffCalls = 0;
void (*previousDisplayOff)(id, SEL) = nullptr;
void displayOffHook(id self, SEL cmd) {
    ++displayOffCalls;
    previousDisplayOff(self, cmd);
}

// Call it after boot(), because the classes are looked up by name at this moment. The original
// implementations are stored in the previous pointers, which the hooks need in order to forward.
void hookBacklight() {
    MSHookMessageEx(objc_getClass("SBBacklightController"),
                    rt::sel("animateBacklightToFactor:duration:source:completion:"), animateHook,
                    &previousAnimate);
    MSHookMessageEx(objc_getClass("SBLockScreenViewController"), rt::sel("_handleDisplayTurnedOff"),
                    displayOffHook, &previousDisplayOff);
}

} // namespace

TEST_F(HostTest, IdleTimeFadesTheBacklightAndTheFadeTurnsTheDisplayOff) {
    auto& sb = boot();
    hookBacklight();
    // Steps are binary fractions, so the clock lands exactly on the timers' dates.
    advance(7.75);
    EXPECT_TRUE(fades.empty());
    advance(0.25);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].factor, 0.0f);
    EXPECT_EQ(fades[0].duration, 0.5);
    EXPECT_EQ(fades[0].source, 0);
    EXPECT_DOUBLE_EQ(fades[0].at, hosttest::kStartTime + 8);
    EXPECT_TRUE(sb.isDisplayOn());
    EXPECT_TRUE(sb.backlight().isFading());
    EXPECT_EQ(sb.backlight().target(), 0.0);

    advance(0.25); // half way: the factor follows the clock
    // The fade runs from 1 to 0 over 0.5 s, so after 0.25 s the factor is 1 - 0.25 / 0.5 = 0.5.
    EXPECT_DOUBLE_EQ(sb.backlightFactor(), 0.5);
    EXPECT_TRUE(sb.isDisplayOn());
    advance(0.25);
    EXPECT_FALSE(sb.isDisplayOn());
    EXPECT_EQ(sb.backlightFactor(), 0.0);
    EXPECT_EQ(displayOffCalls, 1);
    advance(60); // a dark screen has no idle countdown
    EXPECT_EQ(fades.size(), 1u);
}

TEST_F(HostTest, AHookThatSwallowsTheFadeKeepsTheDisplayLit) {
    auto& sb = boot();
    hookBacklight();
    swallowFades = true;
    advance(30);
    EXPECT_EQ(fades.size(), 1u); // the countdown is one-shot until someone resets it
    EXPECT_TRUE(sb.isDisplayOn());
    EXPECT_EQ(sb.backlightFactor(), 1.0);
    EXPECT_EQ(displayOffCalls, 0);

    // As the add-on does while a memo records: reset the idle timer and fade again later.
    NSRunLoop::mainRunLoop()->perform(
        [&] { msgSend(sb.backlightController(), "resetLockScreenIdleTimer"); });
    // The reset came at 30 s, so the second request is due at 38 s.
    advance(8);
    EXPECT_EQ(fades.size(), 2u);
}

TEST_F(HostTest, ResettingTheIdleTimerRestartsTheCountdownAndBrightensAFade) {
    auto config = this->config();
    config.idleSeconds = 3;
    auto& sb = boot(config);
    hookBacklight();
    // The reset is sent from inside the run loop. It has taken effect when this returns, as the
    // checks right after the mid-fade reset rely on.
    auto reset = [&] {
        NSRunLoop::mainRunLoop()->perform(
            [&] { msgSend(sb.backlightController(), "resetLockScreenIdleTimer"); });
    };
    advance(2);
    reset();
    // The reset at 2 s moves the end of the 3 s countdown from 3 to 5. The clock now stands at
    // 4.75, past the old date and just short of the new one.
    advance(2.75);
    EXPECT_TRUE(fades.empty());
    advance(0.25);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_DOUBLE_EQ(fades[0].at, hosttest::kStartTime + 5);

    advance(0.25); // mid fade
    EXPECT_DOUBLE_EQ(sb.backlightFactor(), 0.5);
    reset();
    EXPECT_EQ(sb.backlightFactor(), 1.0);
    EXPECT_FALSE(sb.backlight().isFading());
    advance(1); // the replaced fade's completion never runs
    EXPECT_TRUE(sb.isDisplayOn());
    // The reset at 5.25 s starts a new countdown that ends at 8.25; with the 0.5 s fade the
    // display goes off at 8.75, which is where this step lands.
    advance(2.5);
    EXPECT_FALSE(sb.isDisplayOn());
    EXPECT_EQ(fades.size(), 2u);
    EXPECT_EQ(displayOffCalls, 1);
}
