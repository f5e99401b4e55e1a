/*
 * Keeps the pending timers in one list and fires them in due order against a virtual or a system
 * clock. Adding a timer stamps its start time and order number, from which its due time is worked
 * out. The run method picks the earliest due timer, moves or waits for the clock, delivers the
 * message and then calls the end-of-turn observers, until nothing is due. Nothing here takes a
 * lock, so timers and loop belong to one thread.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

RT_DEFINE_CLASS(NSTimer, NSObject)
RT_DEFINE_CLASS(NSRunLoop, NSObject)

namespace {
double systemTime() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
// The phone refuses intervals below a tenth of a millisecond and uses that instead.
constexpr double kMinimumInterval = 0.0001;
} // namespace

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, id target, SEL selector,
                                                     id userInfo, bool repeats) {
    Ref<NSTimer> t = make<NSTimer>();
    t->target_ = target;
    t->userInfo_ = userInfo;
    t->selector_ = selector;
    // The floor also keeps the loop finite: with an interval of zero a repeating timer would stay
    // due forever, and deliver() divides by this value.
    t->interval_ = std::max(interval, kMinimumInterval);
    t->repeats_ = repeats;
    NSRunLoop::mainRunLoop()->addTimer(t);
    return t;
}

// Worked out from the start each time, so rounding errors do not add up. With start 100, interval
// 0.5 and two firings counted, the next is due at 101.5.
double NSTimer::fireDate() const { return start_ + static_cast<double>(fired_ + 1) * interval_; }

void NSTimer::invalidate() {
    if (!valid_) return;
    // Cleared before the references go, because releasing the target can run code that calls
    // invalidate() again; that call then returns at the top.
    valid_ = false;
    Ref<NSTimer> keep(this); // the run loop's reference may be the last one
    auto& list = NSRunLoop::mainRunLoop()->timers_;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    target_.reset();
    userInfo_.reset();
}

void NSTimer::fire() { deliver(false); }

void NSTimer::deliver(bool scheduled) {
    if (!valid_) return;
    Ref<NSTimer> keep(this);
    // Held locally because the handler may invalidate this timer, which drops target_ while the
    // message is still running.
    Ref<NSObject> target = target_;
    SEL sel = selector_;
    if (!repeats_) {
        // A one-shot timer leaves the run loop before its message, so it can never fire twice,
        // but stays valid, with its target and user info, until the message has been handled.
        auto& list = NSRunLoop::mainRunLoop()->timers_;
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    } else if (scheduled) {
        // A repeating timer that fell behind skips the firings it missed instead of bursting.
        // Firing one by hand leaves its schedule alone, as on the phone.
        double now = NSRunLoop::mainRunLoop()->now();
        // The schedule moves on before the message is sent, so a handler that runs the loop itself
        // does not meet this same firing again.
        ++fired_;
        if (fireDate() <= now) {
            // With start 0, interval 1 and a clock at 3.5, the firing due at 1 sets the count to
            // 3, so the next is due at 4 and those at 2 and 3 are dropped.
            fired_ = static_cast<std::uint64_t>(std::floor((now - start_) / interval_));
            while (fireDate() <= now) ++fired_; // the division may round down onto `now`
        }
    }
    Method m = rt::findMethod(target, sel);
    // This type string means a void method taking one object; any other signature, or no method
    // found, gets the message without the timer.
    if (m && m->types == "v@:@") msgSend(target.get(), sel, static_cast<id>(this));
    else msgSend(target.get(), sel);
    if (!repeats_) invalidate();
}

NSRunLoop* NSRunLoop::mainRunLoop() {
    static NSRunLoop* loop = [] {
        Ref<NSRunLoop> l = make<NSRunLoop>();
        l->virtualNow_ = systemTime();
        return l.leak(); // lives as long as the process
    }();
    return loop;
}

void NSRunLoop::useVirtualClock(double start) {
    kind_ = ClockKind::Virtual;
    // Timers already scheduled keep their start times, so their due times do not shift with the
    // clock.
    virtualNow_ = start;
}

void NSRunLoop::useSystemClock() { kind_ = ClockKind::System; }

double NSRunLoop::now() const { return kind_ == ClockKind::Virtual ? virtualNow_ : systemTime(); }

void NSRunLoop::addTimer(const Ref<NSTimer>& timer) {
    // A valid timer is already scheduled; adding it again would list it twice and restart its
    // interval.
    if (!timer || timer->valid_) return;
    timer->valid_ = true;
    timer->start_ = now();
    timer->fired_ = 0;
    timer->order_ = nextOrder_++;
    timers_.push_back(timer);
}

std::vector<Ref<NSTimer>> NSRunLoop::timers() const {
    std::vector<Ref<NSTimer>> out = timers_;
    std::stable_sort(out.begin(), out.end(), [](const Ref<NSTimer>& a, const Ref<NSTimer>& b) {
        return a->fireDate() < b->fireDate() ||
               (a->fireDate() == b->fireDate() && a->order_ < b->order_);
    });
    return out;
}

double NSRunLoop::nextFireDate() const {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& t : timers_)
        next = std::min(next, t->fireDate());
    return next;
}

// Returns a borrowed pointer, null when nothing is due by the limit, which is itself included.
NSTimer* NSRunLoop::nextDue(double limit) const {
    NSTimer* best = nullptr;
    for (const auto& t : timers_) {
        double due = t->fireDate();
        if (due > limit) continue;
        if (!best || due < best->fireDate() || (due == best->fireDate() && t->order_ < best->order_))
            best = t.get();
    }
    return best;
}

void NSRunLoop::runUntil(double time) {
    for (;;) {
        // Searched afresh on each pass, since a handler may add or remove timers; one added with a
        // due time inside the limit fires in this same call.
        NSTimer* due = nextDue(time);
        if (!due) break;
        if (kind_ == ClockKind::Virtual) {
            // An overdue timer has a due time behind the clock, which must not run backwards.
            virtualNow_ = std::max(virtualNow_, due->fireDate());
        } else if (double wait = due->fireDate() - systemTime(); wait > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
        Ref<NSTimer> keep(due);
        keep->deliver(true);
        endTurn();
    }
    if (kind_ == ClockKind::Virtual) {
        virtualNow_ = std::max(virtualNow_, time);
    } else if (double wait = time - systemTime(); wait > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

void NSRunLoop::fireDueTimers() { runUntil(now()); }

void NSRunLoop::perform(const std::function<void()>& work) {
    work();
    endTurn();
}

int NSRunLoop::addEndOfTurnObserver(Observer observer) {
    // A turn's end may be walking the current list, so the change goes into a copy.
    auto observers = std::make_shared<Observers>(*observers_);
    observers->emplace_back(nextToken_, std::move(observer));
    observers_ = std::move(observers);
    return nextToken_++;
}

void NSRunLoop::removeEndOfTurnObserver(int token) {
    auto observers = std::make_shared<Observers>(*observers_);
    std::erase_if(*observers, [token](const auto& o) { return o.first == token; });
    observers_ = std::move(observers);
}

void NSRunLoop::endTurn() {
    // An observer removed during this walk is still called in it, and one added waits for the next
    // turn.
    const std::shared_ptr<const Observers> observers = observers_; // kept whatever they change
    for (const auto& [token, fn] : *observers) fn();
}

void NSRunLoop::reset() {
    // A copy, because invalidate() erases from timers_ and would upset the iteration.
    auto timers = timers_;
    for (auto& t : timers) t->invalidate();
}
