/*
 * Runs the main run loop on a virtual clock and checks when its timers and end-of-turn observers
 * are called. A test schedules timers on probe objects, whose runtime methods append a name and
 * the loop's current time to one shared list; it then advances the loop and compares that list
 * with the expected order and times. The loop and the list outlive a single test, so the fixture
 * resets the loop, sets the start time and empties the list before each one.
 */
#include "platform/foundation/RunLoop.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A timer target that records its firings: name and clock time.
struct Firing {
    std::string name;
    double time;
};
// At file scope because the timer methods below are plain functions with no access to the fixture.
std::vector<Firing> firings;

class TimerProbe : public NSObject {
    RT_DECLARE_CLASS(TimerProbe)
public:
    TimerProbe() = default;
    explicit TimerProbe(std::string name) : name_(std::move(name)) {}
    std::string name_;
    // Called after the firing is recorded, so a callback that reads firings.size() counts the
    // current one. Under "tick" it gets null, since that method receives no timer; a callback that
    // needs the timer must be scheduled with "tick:".
    std::function<void(NSTimer*)> onFire; // runs inside the firing
};
RT_DEFINE_CLASS(TimerProbe, NSObject)

void tick(id self, SEL) {
    auto* p = static_cast<TimerProbe*>(self);
    firings.push_back({p->name_, NSRunLoop::mainRunLoop()->now()});
    if (p->onFire) p->onFire(nullptr);
}
void tickWithTimer(id self, SEL, id timer) {
    auto* p = static_cast<TimerProbe*>(self);
    firings.push_back({p->name_, NSRunLoop::mainRunLoop()->now()});
    if (p->onFire) p->onFire(cast<NSTimer>(timer));
}
// The variable exists so that both methods are added during static initialisation, before a test
// can schedule a timer. "v@:" means a void method with just self and the selector; the extra "@"
// is the timer argument.
[[maybe_unused]] const bool methodsAdded =
    class_addMethod(TimerProbe::nativeClass(), rt::sel("tick"), rt::imp(tick), "v@:") &&
    class_addMethod(TimerProbe::nativeClass(), rt::sel("tick:"), rt::imp(tickWithTimer), "v@:@");

class RunLoopTest : public testing::Test {
protected:
    // Near 1.8e9 neighbouring doubles are about 2.4e-7 apart. Sums of intervals are therefore
    // compared within 1e-6, while a tolerance of 1e-9 accepts only the identical value.
    static constexpr double kStart = 1'800'000'000.0;
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    void SetUp() override {
        loop->reset();
        loop->useVirtualClock(kStart);
        firings.clear();
    }
    void TearDown() override { loop->reset(); }
    // The result may be dropped, because the run loop keeps a scheduled timer alive by itself.
    static Ref<NSTimer> schedule(const Ref<TimerProbe>& target, double interval, bool repeats,
                                 const char* selector = "tick") {
        return NSTimer::scheduledTimerWithTimeInterval(interval, target, rt::sel(selector), nullptr,
                                                       repeats);
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& f : firings)
            out.push_back(f.name);
        return out;
    }
};

} // namespace

TEST_F(RunLoopTest, TimersFireInTimeOrderWithTiesInSchedulingOrder) {
    auto a = make<TimerProbe>("a"), b = make<TimerProbe>("b"), c = make<TimerProbe>("c"),
         d = make<TimerProbe>("d");
    schedule(a, 0.5, false);
    schedule(b, 0.2, false);
    schedule(c, 0.5, false, "tick:");
    schedule(d, 0.2, false);
    loop->runFor(1.0);
    EXPECT_EQ(names(), (std::vector<std::string>{"b", "d", "a", "c"}));
    ASSERT_EQ(firings.size(), 4u);
    EXPECT_DOUBLE_EQ(firings[0].time, kStart + 0.2);
    EXPECT_DOUBLE_EQ(firings[2].time, kStart + 0.5);
    // The clock ends at the end of the period asked for, not at the last firing, which was at 0.5.
    EXPECT_EQ(loop->now(), kStart + 1.0);
}

TEST_F(RunLoopTest, AOneShotTimerFiresOnceHeldOnlyByTheRunLoop) {
    // Weak references watch both lifetimes without prolonging them; the inner scope drops the
    // test's own strong ones.
    Weak<NSTimer> timer;
    Weak<TimerProbe> target;
    {
        auto probe = make<TimerProbe>("once");
        target = probe.get();
        timer = schedule(probe, 0.3, false).get(); // nobody but the run loop keeps it
    }
    ASSERT_TRUE(timer);  // the run loop retains the scheduled timer...
    ASSERT_TRUE(target); // ...and the timer its target
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->fireDate(), kStart + 0.3);
    loop->runFor(5.0);
    EXPECT_EQ(firings.size(), 1u);
    EXPECT_FALSE(timer); // fired, invalid, released
    EXPECT_FALSE(target);
    EXPECT_TRUE(loop->timers().empty());
}

TEST_F(RunLoopTest, ARepeatingTimerFiresEveryInterval) {
    auto probe = make<TimerProbe>("tick");
    Ref<NSTimer> timer = schedule(probe, 0.02, true);
    loop->runUntil(kStart + 1.0);
    // 1.0 / 0.02 = 50, so the firing due exactly at the end of the run is included. The next half
    // second adds 25.
    ASSERT_EQ(firings.size(), 50u);
    for (std::size_t i = 0; i < firings.size(); ++i)
        EXPECT_NEAR(firings[i].time, kStart + 0.02 * static_cast<double>(i + 1), 1e-6) << i;
    loop->runFor(0.5);
    EXPECT_EQ(firings.size(), 75u);
    EXPECT_TRUE(timer->isValid());
}

TEST_F(RunLoopTest, InvalidateStopsTheTimerAndReleasesItsTarget) {
    Weak<TimerProbe> target;
    Ref<NSTimer> timer;
    {
        auto probe = make<TimerProbe>("r");
        target = probe.get();
        timer = schedule(probe, 0.1, true);
    }
    // Stops between the third firing at 0.3 and the fourth at 0.4, so rounding cannot change the
    // count.
    loop->runFor(0.35);
    EXPECT_EQ(firings.size(), 3u);
    ASSERT_TRUE(target);
    timer->invalidate();
    // The target goes at once, although the test still holds the timer itself.
    EXPECT_FALSE(target);
    EXPECT_FALSE(timer->isValid());
    timer->invalidate(); // harmless again
    loop->runFor(1.0);
    EXPECT_EQ(firings.size(), 3u);
    // Invalidating from inside its own firing works the same way.
    auto self = make<TimerProbe>("self");
    self->onFire = [](NSTimer* t) {
        // Three firings are already recorded, so the fifth entry is this probe's second firing.
        // Without the call the run would go on past five.
        if (firings.size() == 5) t->invalidate();
    };
    schedule(self, 0.1, true, "tick:");
    // From here the timer keeps the probe alive, so it is invalidated while its target's own
    // callback is running.
    self.reset();
    loop->runFor(1.0);
    EXPECT_EQ(firings.size(), 5u);
    EXPECT_TRUE(loop->timers().empty());
}

TEST_F(RunLoopTest, ARepeatingTimerThatFallsBehindSkipsMissedFiringsInsteadOfBursting) {
    auto probe = make<TimerProbe>("r");
    Ref<NSTimer> timer = schedule(probe, 0.1, true);
    loop->runFor(0.3);
    ASSERT_EQ(firings.size(), 3u);
    // The clock jumps ahead 1.05 s, as when the system stalls: one late firing, not ten.
    loop->useVirtualClock(kStart + 1.35);
    loop->fireDueTimers();
    EXPECT_EQ(firings.size(), 4u);
    EXPECT_NEAR(timer->fireDate(), kStart + 1.4, 1e-9); // back on the original schedule
    firings.clear();
    // A firing whose work takes longer than the interval (it advances the clock 0.25 s).
    probe->onFire = [this](NSTimer*) {
        if (firings.size() == 1) loop->useVirtualClock(loop->now() + 0.25);
    };
    loop->runUntil(kStart + 2.0);
    // The firing at 1.4 moves the clock to 1.65, past the slots 1.5 and 1.6. They become one late
    // firing at 1.65, and the next is at 1.7 on the old grid. The size check limits the delay to
    // the first firing.
    std::vector<double> expected = {1.4, 1.65, 1.7, 1.8, 1.9, 2.0};
    ASSERT_EQ(firings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(firings[i].time, kStart + expected[i], 1e-6) << i;
}

TEST_F(RunLoopTest, FiringARepeatingTimerByHandKeepsItsSchedule) {
    auto probe = make<TimerProbe>("r");
    Ref<NSTimer> timer = schedule(probe, 0.1, true);
    loop->runFor(0.05);
    timer->fire();
    EXPECT_EQ(firings.size(), 1u);
    EXPECT_NEAR(timer->fireDate(), kStart + 0.1, 1e-9);
    // Moves from 0.05 to 0.15, which contains only the scheduled firing at 0.1.
    loop->runFor(0.1);
    EXPECT_EQ(firings.size(), 2u);
    // A one-shot timer fired by hand is done.
    Ref<NSTimer> once = schedule(probe, 1.0, false);
    once->fire();
    EXPECT_FALSE(once->isValid());
    loop->runFor(2.0);
    // Two earlier firings, one by hand from the one-shot timer, and twenty from the repeating
    // timer, whose slots from 0.2 to 2.1 fall between 0.15 and 2.15. The one-shot timer adds
    // nothing at its old date.
    EXPECT_EQ(firings.size(), 2u + 1u + 20u);
}

TEST_F(RunLoopTest, EndOfTurnObserversRunAfterEveryFiringAndEveryEvent) {
    int commits = 0;
    // Writes into the same list as the timers, so the order of commits and firings can be compared
    // directly.
    int token = loop->addEndOfTurnObserver([&] {
        firings.push_back({"commit", loop->now()});
        ++commits;
    });
    auto a = make<TimerProbe>("a"), b = make<TimerProbe>("b");
    schedule(a, 0.1, false);
    schedule(b, 0.2, false);
    loop->runFor(1.0);
    loop->perform([] { firings.push_back({"touch", 0}); });
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "commit", "b", "commit", "touch", "commit"}));
    loop->removeEndOfTurnObserver(token);
    loop->perform([] {});
    EXPECT_EQ(commits, 3);
}

// A turn's end calls the observers there were when it began: one that an observer adds runs
// from the next turn on, and one that an observer removes still runs in this turn, not after.
TEST_F(RunLoopTest, ObserversChangedByAnObserverTakeEffectAtTheNextTurn) {
    std::vector<std::string> calls;
    // Both tokens are captured by reference, because the first observer is made before the second
    // has a token. Here 0 means "not added yet", so the first observer adds its extra one only
    // once.
    int added = 0, second = 0;
    const int first = loop->addEndOfTurnObserver([&] {
        calls.push_back("first");
        if (added == 0) added = loop->addEndOfTurnObserver([&] { calls.push_back("added"); });
        loop->removeEndOfTurnObserver(second);
    });
    second = loop->addEndOfTurnObserver([&] { calls.push_back("second"); });
    loop->perform([] {});
    // The first observer removes the second before its call comes, yet the second still runs in
    // this turn, and the new one does not.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    loop->perform([] {});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    loop->removeEndOfTurnObserver(first);
    loop->removeEndOfTurnObserver(added);
    calls.clear();
    loop->perform([] {});
    EXPECT_TRUE(calls.empty());
}
