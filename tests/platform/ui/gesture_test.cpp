/*
 * Drives gesture recognisers with synthetic touches and checks which states they report. A touch
 * sent to the window is offered to recognisers on the hit view and on its ancestors, and the main
 * run loop is then run for a chosen time so that a press can begin. Action messages land in
 * handleGesture, which appends to a process-wide list that the tests compare as a sequence. The
 * fixture clears that list before a test, and tests that loop over cases clear it again for each
 * case. Touch points are given in window coordinates, reported locations in the overlay's.
 */
#include "ui_test_support.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIKit.h"

#include <vector>

using uitest::expectPointNear;

namespace {

// What the target saw in each action.
struct Report {
    // Copied while the action runs, because the recogniser is back at Possible once the touch has
    // ended.
    UIGestureRecognizerState state;
    CGPoint location; // of touch 0, in the recogniser's view
};
std::vector<Report> reports;

// The implementation behind the target's action: receiver, selector, then the recogniser as
// sender. It reads touch 0, so the recogniser must still hold its touch when it reports an end or
// a cancel.
void handleGesture(id, SEL, id sender) {
    auto* g = static_cast<UIGestureRecognizer*>(sender);
    reports.push_back({g->state(), g->locationOfTouch(0, g->view())});
}

Class targetClass() {
    return uitest::runtimeClass("GestureTestTarget", NSObject::nativeClass(), [](Class c) {
        // The encoding says void return, receiver, selector and one object; it has to match the
        // signature of handleGesture.
        class_addMethod(c, rt::sel("handleLongPressGestureVisualizer:"), rt::imp(handleGesture),
                        "v@:@");
    });
}

// Drops the locations so that one comparison checks the whole sequence, including missing and
// surplus reports.
std::vector<UIGestureRecognizerState> states() {
    std::vector<UIGestureRecognizerState> out;
    for (const Report& r : reports)
        out.push_back(r.state);
    return out;
}

// A lock-screen-like window: a foreground overlay 100 points down, holding the recogniser.
struct Gestures : ::testing::Test {
    Ref<UIWindow> window = make<UIWindow>();
    // Covers window y from 100 to 568, so the usual press point (100, 200) is (100, 100) in here.
    Ref<UIView> overlay = make<UIView>(CGRectMake(0, 100, 320, 468));
    // Must stay above the recogniser: members are initialised in declaration order, and press is
    // built from target and action.
    Ref<NSObject> target = class_createInstance(targetClass());
    SEL action = rt::sel("handleLongPressGestureVisualizer:");
    Ref<UILongPressGestureRecognizer> press = make<UILongPressGestureRecognizer>(target, action);

    void SetUp() override {
        reports.clear();
        // A hidden window takes no touches, so it has to be shown before the first one is sent.
        window->makeKeyAndVisible();
        window->addSubview(overlay);
        press->setNumberOfTouchesRequired(1);
        // The distances and waits in the tests are measured against these limits: 10 points and
        // 0.25 seconds.
        press->setAllowableMovement(10);
        press->setMinimumPressDuration(0.25);
        overlay->addGestureRecognizer(press);
    }
    void touch(UITouchPhase phase, double x, double y) { window->sendTouch(phase, {x, y}); }
    // Runs the loop instead of sleeping, because the press begins from a timer that fires only
    // while the loop runs.
    static void wait(double seconds) { NSRunLoop::mainRunLoop()->runFor(seconds); }
};

} // namespace

// Each case moves the finger straight after touching down and only then waits, so the distance is
// judged while the press is still undecided. The distance is the straight line from the start: (6,
// -8) gives √(36 + 64) = 10 and is allowed, while 11 and 10.5 fail however long the hold.
TEST_F(Gestures, LongPressBeginsOnlyWhenHeldLongEnoughWithinTheAllowedMovement) {
    struct Case {
        double dx, dy, hold;
        UIGestureRecognizerState afterHold;
    };
    const Case cases[] = {
        {0, 0, 0.25, UIGestureRecognizerStateBegan},
        {10, 0, 0.25, UIGestureRecognizerStateBegan}, // exactly the allowed distance
        {6, -8, 0.3, UIGestureRecognizerStateBegan},  // 10 points diagonally
        {11, 0, 0.25, UIGestureRecognizerStateFailed},
        {0, -10.5, 1.0, UIGestureRecognizerStateFailed},
        {0, 0, 0.2, UIGestureRecognizerStatePossible}, // not held long enough yet
    };
    for (const Case& c : cases) {
        reports.clear();
        touch(UITouchPhaseBegan, 100, 200);
        touch(UITouchPhaseMoved, 100 + c.dx, 200 + c.dy);
        wait(c.hold);
        EXPECT_EQ(press->state(), c.afterHold) << c.dx << "," << c.dy << " for " << c.hold;
        const bool began = c.afterHold == UIGestureRecognizerStateBegan;
        EXPECT_EQ(states(), began ? std::vector{UIGestureRecognizerStateBegan}
                                  : std::vector<UIGestureRecognizerState>{});
        touch(UITouchPhaseEnded, 100 + c.dx, 200 + c.dy);
        EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible); // ready for the next touch
        wait(1); // a press that failed leaves no timer behind to begin later
        // Two reports are Began and Ended. A press that failed or was lifted too early sends no
        // action at all.
        EXPECT_EQ(reports.size(), began ? 2u : 0u);
    }
}

TEST_F(Gestures, EndedPressReportsStateThreeWithItsLocation) {
    touch(UITouchPhaseBegan, 100, 200);
    wait(0.25);
    // About 78 points from the start, far over the allowed 10, yet reported as Changed: the limit
    // applies only until the press has begun.
    touch(UITouchPhaseMoved, 150, 260);
    touch(UITouchPhaseEnded, 160, 270);
    ASSERT_EQ(states(), (std::vector{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                                     UIGestureRecognizerStateEnded}));
    // Window y less the overlay's offset: 200 - 100 = 100, and below 260 gives 160 and 270 gives
    // 170.
    expectPointNear(reports[0].location, {100, 100}); // in the overlay, 100 points down
    expectPointNear(reports[1].location, {150, 160});
    expectPointNear(reports[2].location, {160, 170});
    EXPECT_EQ(press->view(), overlay.get());
}

// The marker is a later sibling of the overlay, so it lies in front of it. When the marker takes
// the touch, the overlay is neither the hit view nor an ancestor of it, and its recogniser is not
// offered the touch.
TEST_F(Gestures, ViewsInFrontThatLetTouchesThroughDoNotBlockTheRecogniserBehind) {
    struct Case {
        const char* name;
        void (*change)(UIView*);
        bool blocks;
    };
    const Case cases[] = {
        {"interaction disabled", [](UIView* v) { v->setUserInteractionEnabled(false); }, false},
        {"hidden", [](UIView* v) { v->setHidden(true); }, false},
        {"transparent", [](UIView* v) { v->setAlpha(0); }, false},
        {"taking touches", [](UIView*) {}, true},
    };
    for (const Case& c : cases) {
        reports.clear();
        Ref<UIView> marker = make<UIView>(CGRectMake(50, 150, 100, 100)); // over the press point
        window->addSubview(marker);
        c.change(marker);
        touch(UITouchPhaseBegan, 100, 200);
        // Twice the press duration, so an empty list means that the touch never arrived, not that
        // the hold was too short.
        wait(0.5);
        touch(UITouchPhaseEnded, 100, 200);
        EXPECT_EQ(reports.empty(), c.blocks) << c.name;
        // The next case needs the overlay uncovered again.
        marker->removeFromSuperview();
    }
}

namespace {
// Kept outside the function because a method implementation is a plain function and cannot capture
// the test's variables.
bool delegateAnswer = true;
int questionsAsked = 0;
bool shouldReceiveTouch(id, SEL, id recognizer, id touch) {
    ++questionsAsked;
    EXPECT_NE(dynamic_cast<UIGestureRecognizer*>(recognizer), nullptr);
    EXPECT_NE(dynamic_cast<UITouch*>(touch), nullptr);
    return delegateAnswer;
}
} // namespace

TEST_F(Gestures, DelegateAnsweringNoKeepsTheTouchFromTheRecogniser) {
    Class cls = uitest::runtimeClass("GestureTestDelegate", NSObject::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("gestureRecognizer:shouldReceiveTouch:"),
                        rt::imp(shouldReceiveTouch), "B@:@@");
    });
    Ref<NSObject> delegate = class_createInstance(cls);
    press->setDelegate(delegate);
    for (bool answer : {false, true}) {
        reports.clear();
        // Set before the touch starts, since that is when the delegate is asked.
        delegateAnswer = answer;
        touch(UITouchPhaseBegan, 100, 200);
        wait(0.5);
        touch(UITouchPhaseEnded, 100, 200);
        EXPECT_EQ(!reports.empty(), answer);
    }
    // One question for each of the two touches; holding and lifting do not ask again.
    EXPECT_EQ(questionsAsked, 2);
    // The delegate is weak.
    delegate.reset();
    EXPECT_EQ(press->delegate(), nullptr);
}

// The fixture's press is swapped for one whose target lacks the method. Two full presses would
// each send the action for Began and Ended, so four attempts must leave a single log line.
TEST_F(Gestures, TargetWithoutTheActionIsLoggedOnceAndSkipped) {
    overlay->removeGestureRecognizer(press);
    Ref<NSObject> plain = make<NSObject>();
    Ref<UILongPressGestureRecognizer> orphan =
        make<UILongPressGestureRecognizer>(plain, rt::sel("handleMissing:"));
    orphan->setMinimumPressDuration(0.25);
    overlay->addGestureRecognizer(orphan);
    for (int i = 0; i < 2; ++i) {
        touch(UITouchPhaseBegan, 100, 200);
        wait(0.3);
        touch(UITouchPhaseEnded, 100, 200);
    }
    // Searches the whole log, so another test using this selector name would upset the count.
    EXPECT_EQ(uitest::logLinesContaining("handleMissing:"), 1);
    EXPECT_EQ(orphan->state(), UIGestureRecognizerStatePossible); // it went through its states
    EXPECT_EQ(press->view(), nullptr);
}

TEST_F(Gestures, DisabledRecogniserSeesNoTouchAndDisablingCancelsAPressInProgress) {
    press->setEnabled(false);
    touch(UITouchPhaseBegan, 100, 200);
    wait(0.5);
    touch(UITouchPhaseEnded, 100, 200);
    // Still empty here, so the final comparison covers the second press alone.
    EXPECT_TRUE(reports.empty());

    press->setEnabled(true);
    touch(UITouchPhaseBegan, 100, 200);
    wait(0.3);
    // The cancel is reported by this call while the finger is still down; the touch end that
    // follows adds nothing.
    press->setEnabled(false);
    touch(UITouchPhaseEnded, 100, 200);
    EXPECT_EQ(states(),
              (std::vector{UIGestureRecognizerStateBegan, UIGestureRecognizerStateCancelled}));
}

TEST_F(Gestures, PlatformCancelReportsCancelledAndIgnoresTheRestOfTheTouch) {
    touch(UITouchPhaseBegan, 100, 200);
    wait(0.3);
    press->cancel();
    touch(UITouchPhaseMoved, 120, 220);
    touch(UITouchPhaseEnded, 120, 220);
    EXPECT_EQ(states(),
              (std::vector{UIGestureRecognizerStateBegan, UIGestureRecognizerStateCancelled}));
    // The recogniser is ready again even though the cancelled touch went on to move and end.
    EXPECT_EQ(press->state(), UIGestureRecognizerStatePossible);
}

TEST_F(Gestures, TapRecognisesAQuickTouchUpNearItsStart) {
    // Both recognisers would share the target and action, and the 0.5 second case would add a long
    // press to the list.
    overlay->removeGestureRecognizer(press);
    Ref<UITapGestureRecognizer> tap = make<UITapGestureRecognizer>(target, action);
    overlay->addGestureRecognizer(tap);
    struct Case {
        double dx, hold;
        bool recognised;
    };
    // Distance and time are limited separately: 10 points after 0.5 seconds still counts, 11
    // points is too far even when quick, and 0.6 seconds is too long even without movement.
    const Case cases[] = {{0, 0.1, true}, {10, 0.5, true}, {11, 0.1, false}, {0, 0.6, false}};
    for (const Case& c : cases) {
        reports.clear();
        touch(UITouchPhaseBegan, 100, 200);
        wait(c.hold);
        touch(UITouchPhaseEnded, 100 + c.dx, 200);
        // A tap reports once, when the finger lifts, with no Began before it.
        EXPECT_EQ(states(), c.recognised ? std::vector{UIGestureRecognizerStateRecognized}
                                         : std::vector<UIGestureRecognizerState>{})
            << c.dx << " after " << c.hold;
    }
}

TEST_F(Gestures, ALongPressThatBeganMakesATapOfTheSameTouchFail) {
    Ref<UITapGestureRecognizer> tap = make<UITapGestureRecognizer>(target, action);
    window->addGestureRecognizer(tap); // on an ancestor: offered the same touch
    touch(UITouchPhaseBegan, 100, 200);
    EXPECT_EQ(press->numberOfTouches(), 1u);
    wait(0.3);
    // The hold alone does not explain this: a tap allows 0.5 seconds and only 0.3 have passed. It
    // fails because the press began at 0.25.
    EXPECT_EQ(tap->state(), UIGestureRecognizerStateFailed);
    touch(UITouchPhaseEnded, 100, 200);
    // The tap uses the same target and action, so any report from it would show up in this list.
    EXPECT_EQ(states(),
              (std::vector{UIGestureRecognizerStateBegan, UIGestureRecognizerStateEnded}));
    EXPECT_EQ(press->numberOfTouches(), 0u);
}
