#include "ui_test_support.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIKit.h"

#include <cmath>
#include <vector>

using uitest::expectRectNear;

namespace {

// Takes a new snapshot on each call, so call it again after a commit to see the change.
CGRect presentedFrame(UIView* v) {
    return v->layer()->presentationLayer()->frame();
}

// The bounding box of a w × h rectangle centred on c whose points p (from the centre) are shown
// at map(p) (from the centre), worked out corner by corner.
template <class Map> CGRect boundingBox(CGPoint c, double w, double h, Map map) {
    // The limits start inside out so that the first corner sets all four.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // Half sizes either side of the centre: 60 × 40 gives corners at (±30, ±20). Corners are
    // enough only while the map is linear.
    for (double sx : {-0.5, 0.5})
        for (double sy : {-0.5, 0.5}) {
            const CGPoint q = map(CGPoint{sx * w, sy * h});
            minX = std::min(minX, c.x + q.x);
            maxX = std::max(maxX, c.x + q.x);
            minY = std::min(minY, c.y + q.y);
            maxY = std::max(maxY, c.y + q.y);
        }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// The block does nothing; running it makes a turn of the main loop, and the turn's end commits.
void endTurn() {
    NSRunLoop::mainRunLoop()->perform([] {});
}

struct OnScreen : ::testing::Test {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIView> view = make<UIView>(CGRectMake(100, 200, 60, 40));
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(view);
        // Puts the initial frame on screen. Without it the tests would have no earlier presented
        // state to compare with.
        CATransaction::flush();
    }
};

} // namespace

TEST_F(OnScreen, RotatedAndScaledViewIsPresentedAsItsBoundingBoxAfterTheTurnEnds) {
    const double angle = 0.3, scale = 1.5;
    // The scaled size is 90 × 60, and turned by 0.3 radians its box is about 103.7 × 83.9 around
    // the unmoved centre (130, 220).
    view->setTransform(CGAffineTransformScale(CGAffineTransformMakeRotation(angle), scale, scale));
    const CGRect expected = boundingBox({130, 220}, 60, 40, [&](CGPoint p) {
        const double x = scale * p.x, y = scale * p.y;
        return CGPoint{x * std::cos(angle) - y * std::sin(angle),
                       x * std::sin(angle) + y * std::cos(angle)};
    });
    expectRectNear(view->frame(), expected);                       // the model changes at once
    EXPECT_EQ(presentedFrame(view), CGRectMake(100, 200, 60, 40)); // the screen does not
    endTurn();
    expectRectNear(presentedFrame(view), expected);
    EXPECT_EQ(view->layer()->presentationLayer()->affineTransform(), view->transform());
}

TEST_F(OnScreen, LayerTiltedAboutTheXAxisIsPresentedFlattenedAtAnExplicitCommit) {
    const double tilt = 0.7;
    view->layer()->setTransform(CATransform3DMakeRotation(tilt, 1, 0, 0));
    // Without perspective a point (x, y, 0) is shown at (x, y·cos − 0·sin).
    const CGRect expected = boundingBox({130, 220}, 60, 40, [&](CGPoint p) {
        return CGPoint{p.x, p.y * std::cos(tilt) - 0 * std::sin(tilt)};
    });
    const Ref<CALayer> before = view->layer()->presentationLayer();
    EXPECT_EQ(before->frame(), CGRectMake(100, 200, 60, 40));
    const std::uint64_t commits = DisplayCommit::commitCount();
    CATransaction::flush();
    // One flush makes exactly one commit.
    EXPECT_EQ(DisplayCommit::commitCount(), commits + 1);
    expectRectNear(presentedFrame(view), expected);
    EXPECT_EQ(view->layer()->presentationLayer()->transform(), view->layer()->transform());
    // A snapshot keeps what was shown when it was taken.
    EXPECT_EQ(before->frame(), CGRectMake(100, 200, 60, 40));
    EXPECT_TRUE(before->isPresentation());
    EXPECT_EQ(before->modelLayer(), view->layer());
}

TEST_F(OnScreen, EveryPresentedPropertyWaitsForTheCommit) {
    view->setAlpha(0.25);
    view->setBackgroundColor(UIColor::redColor());
    view->layer()->setCornerRadius(-7); // kept as set, sign included
    view->setHidden(true);
    view->setCenter({10, 10});
    // Bound by reference, so the checks after the timer read the newly committed values through
    // the same name.
    const CALayerState& shown = view->layer()->presentedState();
    EXPECT_EQ(shown.opacity, 1);
    EXPECT_EQ(shown.backgroundColor.get(), nullptr);
    EXPECT_FALSE(shown.hidden);
    // A timer firing is a turn too.
    Class ticking =
        uitest::runtimeClass("PresentationTickTarget", NSObject::nativeClass(), [](Class c) {
            // The plus sign turns the lambda into a plain function pointer, as a method
            // implementation needs.
            class_addMethod(c, rt::sel("tick"), rt::imp(+[](id, SEL) {}), "v@:");
        });
    Ref<NSObject> target = class_createInstance(ticking);
    NSTimer::scheduledTimerWithTimeInterval(0.1, target, rt::sel("tick"), nullptr, false);
    // Long enough for the 0.1 second timer to fire inside this run.
    NSRunLoop::mainRunLoop()->runFor(0.2);
    EXPECT_EQ(shown.opacity, 0.25);
    ASSERT_TRUE(shown.backgroundColor);
    EXPECT_TRUE(shown.backgroundColor->isEqual(UIColor::redColor()));
    EXPECT_EQ(shown.cornerRadius, -7);
    EXPECT_TRUE(shown.hidden);
    // Centre (10, 10) less half of 60 × 40 gives (-20, -10). The frame is presented even though
    // the view is hidden.
    EXPECT_EQ(presentedFrame(view), CGRectMake(-20, -10, 60, 40));
}

// Only layers changed since the last commit are copied: a layer changed again after a commit is
// presented again at the next, and changing a snapshot changes nothing that is presented.
TEST_F(OnScreen, ALayerChangedAfterACommitIsPresentedAtTheNext) {
    const CALayerState& shown = view->layer()->presentedState();
    view->setAlpha(0.5);
    endTurn();
    EXPECT_EQ(shown.opacity, 0.5);
    endTurn(); // nothing changed
    EXPECT_EQ(shown.opacity, 0.5);
    view->setAlpha(0.75);
    Ref<CALayer> snapshot = view->layer()->presentationLayer();
    snapshot->setOpacity(0.1);
    endTurn();
    EXPECT_EQ(shown.opacity, 0.75);
    EXPECT_EQ(view->layer()->opacity(), 0.75);
}

namespace {
// The method receives only its receiver and selector, so the child is handed over here; it must be
// set before the first layout.
Ref<UIView> laidOutChild;
void layOutChild(id, SEL) {
    laidOutChild->setFrame(CGRectMake(1, 2, 3, 4));
}
} // namespace

TEST_F(OnScreen, LayoutRunsBeforeThePresentedStateIsTaken) {
    Class cls = uitest::runtimeClass("PresentationLayoutView", UIView::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("layoutSubviews"), rt::imp(layOutChild), "v@:");
    });
    Ref<UIView> parent = cast<UIView>(class_createInstance(cls));
    laidOutChild = make<UIView>(CGRectMake(50, 50, 10, 10));
    parent->addSubview(laidOutChild);
    window->addSubview(parent);
    endTurn();
    // Had the state been taken before layout, this would still be (50, 50, 10, 10).
    EXPECT_EQ(presentedFrame(laidOutChild), CGRectMake(1, 2, 3, 4));
    // The global would otherwise keep the view and its layer alive after the test.
    laidOutChild.reset();
}

TEST(LayerRegistry, LayersLeaveTheRegistryWithTheirViews) {
    // Counts are compared with this starting value, because other tests in the process may have
    // left layers alive.
    const std::size_t before = DisplayCommit::liveLayerCount();
    {
        Ref<UIView> a = make<UIView>();
        Ref<UIView> b = make<UIView>();
        a->addSubview(b);
        EXPECT_EQ(DisplayCommit::liveLayerCount(), before + 2);
        Ref<CALayer> snapshot = a->layer()->presentationLayer(); // snapshots do not register
        EXPECT_EQ(DisplayCommit::liveLayerCount(), before + 2);
    }
    EXPECT_EQ(DisplayCommit::liveLayerCount(), before);
    CATransaction::flush(); // a commit after layers went is safe
}

namespace {
std::vector<UIView*> laidOut;
UIView* markWhenLaidOut = nullptr; // laying this out marks `markAgain` for the next round
UIView* markAgain = nullptr;
void recordLayout(id self, SEL) {
    laidOut.push_back(cast<UIView>(self));
    if (self == markWhenLaidOut) markAgain->setNeedsLayout();
}
} // namespace

// The turn's layouts run parents first, views of one depth in the order they were marked, and a
// layout that marks another view runs it in a further round of the same commit; the next turn's
// batch is ordered the same way.
TEST_F(OnScreen, LayoutsRunParentsFirstAndInMarkingOrderAtEachDepth) {
    Class cls = uitest::runtimeClass("OrderedLayoutView", UIView::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("layoutSubviews"), rt::imp(recordLayout), "v@:");
    });
    auto newView = [&] { return Ref<UIView>(cast<UIView>(class_createInstance(cls))); };
    Ref<UIView> outer = newView(), inner = newView(), sibling = newView(), deep = newView();
    window->addSubview(outer);
    outer->addSubview(inner);
    outer->addSubview(sibling);
    inner->addSubview(deep);
    endTurn();
    laidOut.clear();

    markWhenLaidOut = deep.get();
    markAgain = outer.get();
    for (UIView* v : {deep.get(), sibling.get(), inner.get(), outer.get()})
        v->setNeedsLayout();
    endTurn();
    EXPECT_EQ(laidOut, (std::vector<UIView*>{outer.get(), sibling.get(), inner.get(), deep.get(),
                                             outer.get()}));

    laidOut.clear();
    markWhenLaidOut = nullptr;
    for (UIView* v : {inner.get(), deep.get(), sibling.get()})
        v->setNeedsLayout();
    endTurn();
    EXPECT_EQ(laidOut, (std::vector<UIView*>{inner.get(), sibling.get(), deep.get()}));
    laidOut.clear();
}
