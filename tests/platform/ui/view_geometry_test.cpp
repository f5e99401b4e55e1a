/*
 * Checks how a view's frame, bounds, centre and transform follow from one another, how points
 * convert between views, and which view a touch hits. Centre, bounds and transform stay as set,
 * while the frame of a transformed view is computed as the box around it. Conversion goes through
 * the same values at each level of the hierarchy, and hit testing relies on it to decide whether a
 * point is inside a view.
 */
#include "ui_test_support.h"

#include "platform/ui/UIKit.h"

#include <cmath>

using uitest::expectPointNear;
using uitest::expectRectNear;

// A negative size keeps the same area: the origin moves by it and the size turns positive. For x =
// 10 and width -30 the origin is -20, the width 30 and the centre -20 + 15 = -5. A zero width
// stays zero, with the centre on the origin's x.
TEST(ViewGeometry, NegativeWidthsAndHeightsAreNormalised) {
    struct Case {
        CGRect set, frame;
        CGPoint center;
    };
    const Case cases[] = {
        {CGRectMake(10, 20, 30, 40), CGRectMake(10, 20, 30, 40), {25, 40}},
        {CGRectMake(10, 20, -30, 40), CGRectMake(-20, 20, 30, 40), {-5, 40}},
        {CGRectMake(10, 20, 30, -40), CGRectMake(10, -20, 30, 40), {25, 0}},
        {CGRectMake(10, 20, -30, -40), CGRectMake(-20, -20, 30, 40), {-5, 0}},
        {CGRectMake(-5, -5, 0, -10), CGRectMake(-5, -15, 0, 10), {-5, -10}},
    };
    for (const Case& c : cases) {
        Ref<UIView> v = make<UIView>(c.set);
        EXPECT_EQ(v->frame(), c.frame) << c.set;
        EXPECT_EQ(v->center(), c.center) << c.set;
        // The sign is gone from the bounds as well, and their origin stays at zero.
        EXPECT_EQ(v->bounds(), CGRectMake(0, 0, c.frame.size.width, c.frame.size.height));
        // Setting it again on an existing view gives the same.
        Ref<UIView> again = make<UIView>();
        again->setFrame(c.set);
        EXPECT_EQ(again->frame(), c.frame);
    }
}

TEST(ViewGeometry, SetCenterMovesTheViewAndKeepsItsSize) {
    Ref<UIView> v = make<UIView>(CGRectMake(10, 20, 30, 40));
    v->setCenter({100, 100});
    // Centre less half the size: 100 - 15 = 85 and 100 - 20 = 80.
    EXPECT_EQ(v->frame(), CGRectMake(85, 80, 30, 40));
    EXPECT_EQ(v->bounds().size, CGSizeMake(30, 40));
}

TEST(ViewGeometry, FrameOfATransformedViewIsItsBoundingBoxAndTheTransformReadsBack) {
    Ref<UIView> v = make<UIView>(CGRectMake(0, 0, 100, 50));
    const CGAffineTransform quarterTurn = CGAffineTransformMakeRotation(M_PI / 2);
    v->setTransform(quarterTurn);
    // The 100 × 50 view becomes 50 × 100 about its centre (50, 25), so the origin is (50 - 25, 25
    // - 50). Compared with a tolerance because the cosine of a quarter turn is not exactly zero in
    // floating point.
    expectRectNear(v->frame(), CGRectMake(25, -25, 50, 100));
    EXPECT_EQ(v->transform(), quarterTurn);
    EXPECT_EQ(v->center(), CGPointMake(50, 25)); // the centre does not move
    EXPECT_EQ(v->bounds().size, CGSizeMake(100, 50));
    // setFrame under a transform: the rectangle's middle and size, the transform kept.
    v->setFrame(CGRectMake(0, 0, 20, 10));
    EXPECT_EQ(v->center(), CGPointMake(10, 5));
    EXPECT_EQ(v->bounds().size, CGSizeMake(20, 10));
    EXPECT_EQ(v->transform(), quarterTurn);
    // Not the rectangle just set: 20 × 10 turned about (10, 5) covers 10 × 20, starting at (10 -
    // 5, 5 - 10).
    expectRectNear(v->frame(), CGRectMake(5, -5, 10, 20));
}

TEST(ViewGeometry, AlphaIsClampedToTheUnitRange) {
    Ref<UIView> v = make<UIView>();
    // NaN compares false with both limits, so a clamp that only looks for too small and too large
    // would let it through.
    const double cases[][2] = {{0.4, 0.4}, {-1, 0}, {3, 1}, {NAN, 0}};
    for (const auto& c : cases) {
        v->setAlpha(c[0]);
        EXPECT_EQ(v->alpha(), c[1]) << c[0];
    }
}

TEST(ViewGeometry, PointsConvertThroughCentresBoundsOriginsAndTransforms) {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIView> parent = make<UIView>(CGRectMake(10, 20, 200, 200));
    Ref<UIView> child = make<UIView>(CGRectMake(60, 10, 40, 40));
    window->addSubview(parent);
    parent->addSubview(child);
    parent->setBounds(CGRectMake(50, 0, 200, 200)); // scrolled 50 points to the right

    // One level at a time: 60 - 50 + 10 = 20 across and 10 + 20 = 30 down. The parent's bounds
    // origin is subtracted, its frame origin added.
    expectPointNear(child->convertPointToView({0, 0}, window), {20, 30});
    expectPointNear(child->convertPointToView({0, 0}, nullptr), {20, 30}); // null: the window
    expectPointNear(child->convertPointFromView({20, 30}, window), {0, 0});
    expectPointNear(window->convertPointToView({20, 30}, child), {0, 0});

    // A half turn of the child about its centre maps its top-left corner to its bottom-right.
    child->setTransform(CGAffineTransformMakeRotation(M_PI));
    // The child's centre is (80, 30) in the parent and the corner lies (-20, -20) from it; the
    // half turn makes that (20, 20). The parent's scrolling plays no part, as the result is in its
    // own coordinates.
    expectPointNear(child->convertPointToView({0, 0}, parent), {100, 50});
    const CGPoint p{13, 7};
    expectPointNear(child->convertPointFromView(child->convertPointToView(p, window), window), p);
    // Between siblings.
    Ref<UIView> sibling = make<UIView>(CGRectMake(0, 0, 10, 10));
    parent->addSubview(sibling);
    // The sibling sits at the parent's origin without a transform, so the numbers match those for
    // the parent.
    expectPointNear(child->convertPointToView({0, 0}, sibling), {100, 50});
}

namespace {
// Replaces the point test of a run-time class. The point arrives by value, which is why the
// encoding below spells out a struct of two doubles.
bool refusesEverything(id, SEL, CGPoint, id) { return false; }
} // namespace

TEST(HitTesting, SkipsViewsThatLetTouchesThroughAndAsksPointInsideThroughTheRuntime) {
    Ref<UIWindow> window = make<UIWindow>();
    window->makeKeyAndVisible();
    Ref<UIView> back = make<UIView>(CGRectMake(0, 0, 320, 568));
    Ref<UIView> front = make<UIView>(CGRectMake(100, 100, 100, 100));
    window->addSubview(back);
    window->addSubview(front);
    // Inside both views, so the one added last wins; (10, 10) lies only in the back one.
    const CGPoint inFront{150, 150};
    EXPECT_EQ(window->hitTest(inFront, nullptr).get(), front.get());
    EXPECT_EQ(window->hitTest({10, 10}, nullptr).get(), back.get());

    struct Case {
        const char* name;
        std::function<void(UIView*)> change;
    };
    const Case throughCases[] = {
        {"interaction disabled", [](UIView* v) { v->setUserInteractionEnabled(false); }},
        {"hidden", [](UIView* v) { v->setHidden(true); }},
        {"alpha below 0.01", [](UIView* v) { v->setAlpha(0.005); }},
    };
    for (const Case& c : throughCases) {
        Ref<UIView> cover = make<UIView>(CGRectMake(100, 100, 100, 100));
        Ref<UIView> inside = make<UIView>(CGRectMake(0, 0, 100, 100));
        // It fills the cover, so skipping the cover but still searching its children would return
        // this view.
        cover->addSubview(inside); // the subtree is skipped with it
        window->addSubview(cover);
        c.change(cover);
        EXPECT_EQ(window->hitTest(inFront, nullptr).get(), front.get()) << c.name;
        // The next cover must be the only one over the front view.
        cover->removeFromSuperview();
    }

    // Containment goes through the transform: a view scaled up twice takes touches outside its
    // untransformed bounds.
    front->setTransform(CGAffineTransformMakeScale(2, 2));
    // Centred on (150, 150) and doubled, the view spans 50 to 250 both ways.
    EXPECT_EQ(window->hitTest({60, 60}, nullptr).get(), front.get());
    // A zero scale has no inverse, so the point cannot be mapped back into the view and has to
    // count as a miss.
    front->setTransform(CGAffineTransformMakeScale(0, 0)); // collapsed: nothing inside
    EXPECT_EQ(window->hitTest(inFront, nullptr).get(), back.get());
    // The checks that follow expect the front view at its normal size again.
    front->setTransform(CGAffineTransformIdentity);

    // A run-time subclass that refuses every point in pointInside:withEvent: is never hit.
    Class refusing = uitest::runtimeClass("HitTestRefusingView", UIView::nativeClass(), [](Class cls) {
        class_addMethod(cls, rt::sel("pointInside:withEvent:"), rt::imp(refusesEverything),
                        "B@:{CGPoint=dd}@");
    });
    Ref<UIView> refuser = cast<UIView>(class_createInstance(refusing));
    // Creating the instance gives it no frame; this one puts it exactly over the front view, so
    // only its refusal lets the touch reach the view behind.
    refuser->initWithFrame(CGRectMake(100, 100, 100, 100));
    window->addSubview(refuser);
    EXPECT_EQ(window->hitTest(inFront, nullptr).get(), front.get());
    // A hidden window takes no touches at all.
    window->setHidden(true);
    EXPECT_EQ(window->hitTest(inFront, nullptr).get(), nullptr);
}
