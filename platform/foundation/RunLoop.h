// The main run loop, its clock and its timers.
//
// All add-on code runs on the main thread, inside run-loop turns: a timer firing, or an event the
// device delivers (a touch, a button, a lifecycle call). At the end of every turn the run loop calls
// its end-of-turn observers; the UI toolkit uses that to commit what is displayed.
//
// The clock is virtual by default: time stands still until the device advances it, and advancing
// fires every timer that falls due, one turn each, in order of due time (ties in order of
// scheduling), as fast as the CPU allows and the same way every time. The live window switches to
// the system clock, where `runUntil` sleeps until the next timer is due. Clock values are seconds
// since 1970-01-01 UTC.
//
// Ownership follows the phone: the run loop holds a scheduled timer until it is invalidated (a
// one-shot timer invalidates itself after firing), and a timer holds its target and user info.
#pragma once

#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class NSTimer : public NSObject {
    RT_DECLARE_CLASS(NSTimer)
public:
    NSTimer() = default;

    // A timer on the main run loop firing `selector` on `target` after `interval` seconds, then
    // every `interval` seconds when it repeats. The selector takes no argument or the timer.
    static Ref<NSTimer> scheduledTimerWithTimeInterval(double interval, id target, SEL selector,
                                                       id userInfo, bool repeats);

    // Stops the timer for good and lets go of its target; harmless when already invalid.
    void invalidate();
    [[nodiscard]] bool isValid() const { return valid_; }
    [[nodiscard]] double timeInterval() const { return interval_; }
    [[nodiscard]] bool repeats() const { return repeats_; }
    [[nodiscard]] SEL selector() const { return selector_; }
    [[nodiscard]] id target() const { return target_.get(); }
    [[nodiscard]] id userInfo() const { return userInfo_.get(); }
    // Clock time of the next firing.
    [[nodiscard]] double fireDate() const;
    // Sends the message now; a one-shot timer is then invalid.
    void fire();

private:
    friend class NSRunLoop;
    // A firing; the run loop's scheduled firings also move the schedule on.
    void deliver(bool scheduled);
    Ref<NSObject> target_;
    Ref<NSObject> userInfo_;
    SEL selector_ = nullptr;
    double interval_ = 0;
    bool repeats_ = false;
    bool valid_ = false;
    double start_ = 0;       // clock time the timer was scheduled
    std::uint64_t fired_ = 0; // firings so far (repeating: next is start + (fired+1)·interval)
    std::uint64_t order_ = 0; // scheduling order, to break ties
};

class NSRunLoop : public NSObject {
    RT_DECLARE_CLASS(NSRunLoop)
public:
    static NSRunLoop* mainRunLoop();
    static NSRunLoop* currentRunLoop() { return mainRunLoop(); }

    enum class ClockKind { Virtual, System };
    // Virtual clock starting at `start` (seconds since 1970); the default starts at the real time
    // the process started.
    void useVirtualClock(double start);
    void useSystemClock();
    [[nodiscard]] ClockKind clockKind() const { return kind_; }
    [[nodiscard]] double now() const;

    void addTimer(const Ref<NSTimer>& timer);
    // The valid scheduled timers, earliest due first.
    [[nodiscard]] std::vector<Ref<NSTimer>> timers() const;
    // The clock time the next timer is due, or +infinity when none is scheduled.
    [[nodiscard]] double nextFireDate() const;

    // Runs turns until the clock reads `time`: every timer due by then fires, in order. With the
    // virtual clock the clock jumps from firing to firing; with the system clock this sleeps.
    void runUntil(double time);
    void runFor(double seconds) { runUntil(now() + seconds); }
    // One turn for an event from the device: runs `work`, then the end-of-turn observers.
    void perform(const std::function<void()>& work);
    // Fires the timers that are due now, each in its own turn.
    void fireDueTimers();

    using Observer = std::function<void()>;
    // Called at the end of every turn (the display commit). Returns a token for removal.
    int addEndOfTurnObserver(Observer observer);
    void removeEndOfTurnObserver(int token);
    // Drops every timer: a fresh phone for the next boot. The clock and the end-of-turn observers
    // (the display commit) stay.
    void reset();

private:
    friend class NSTimer;
    void endTurn();
    NSTimer* nextDue(double limit) const;

    ClockKind kind_ = ClockKind::Virtual;
    double virtualNow_ = 0;
    double systemOffset_ = 0;
    std::vector<Ref<NSTimer>> timers_;
    std::uint64_t nextOrder_ = 0;
    // Replaced whole when an observer is added or removed, so that a turn's end holds the list it
    // started with (an observer may add or remove observers) without copying it every turn.
    using Observers = std::vector<std::pair<int, Observer>>;
    std::shared_ptr<const Observers> observers_ = std::make_shared<const Observers>();
    int nextToken_ = 1;
};
