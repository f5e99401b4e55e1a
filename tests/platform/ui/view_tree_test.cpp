/*
 * Checks how views form a tree, how window changes and layout reach them, how view controllers
 * load, present and dismiss, and what the device object answers. Some checks call the C++ objects
 * directly, others go through classes built at run time with replaced methods. Those replacements
 * are plain functions that cannot capture a test's locals, so they report through file-level
 * counters and a vector which the tests then read. The layout test depends on order: a mark made
 * with setNeedsLayout shows in the counter only after a flush, the end of a run loop turn or
 * layoutIfNeeded.
 */
#include "ui_test_support.h"

#include "platform/foundation/RunLoop.h"
#include "platform/runtime/Substrate.h"
#include "platform/ui/UIKit.h"

#include <string>
#include <vector>

namespace {
// Returns the children from back to front as raw pointers, so a whole order can be compared in one
// expectation. The result owns nothing and is only good while the views are alive.
std::vector<UIView*> order(const UIView* parent) {
    std::vector<UIView*> out;
    for (const Ref<UIView>& v : parent->subviews())
        out.push_back(v.get());
    return out;
}
} // namespace

TEST(ViewTree, AddSubviewPutsTheChildOnTopAndMovesAViewThatHasAParent) {
    Ref<UIView> a = make<UIView>(), b = make<UIView>();
    Ref<UIView> x = make<UIView>(), y = make<UIView>(), z = make<UIView>();
    a->addSubview(x);
    a->addSubview(y);
    EXPECT_EQ(order(a), (std::vector<UIView*>{x, y}));
    // The child leaves its old parent as part of the add, so a view is never listed under two
    // parents; no removeFromSuperview is needed first.
    b->addSubview(x); // moves
    EXPECT_EQ(order(a), (std::vector<UIView*>{y}));
    EXPECT_EQ(order(b), (std::vector<UIView*>{x}));
    EXPECT_EQ(x->superview(), b.get());
    a->addSubview(z);
    a->addSubview(y); // already a subview: comes to the front
    EXPECT_EQ(order(a), (std::vector<UIView*>{z, y}));
    // Starting from {z, y}, x leaves b and goes in at index 0, giving {x, z, y}. Index 99 is
    // beyond the three children, so b lands at index 3.
    a->insertSubview(x, 0);
    a->insertSubview(b, 99); // clamped to the end
    EXPECT_EQ(order(a), (std::vector<UIView*>{x, z, y, b}));
    EXPECT_EQ(x->superview(), a.get());
    // Taking x out of {x, z, y, b} leaves {z, y, b} with y at index 1, so x goes in at 2. Using
    // the index y had before the removal would put x one place too far forward.
    a->insertSubviewAboveSubview(x, y); // x leaves its place below y first
    EXPECT_EQ(order(a), (std::vector<UIView*>{z, y, x, b}));
    a->insertSubviewBelowSubview(b, z);
    EXPECT_EQ(order(a), (std::vector<UIView*>{b, z, y, x}));
    // With x taken from the end, {b, z, y} has y at index 2; x takes that index and pushes y to 3.
    a->insertSubviewBelowSubview(x, y);
    EXPECT_EQ(order(a), (std::vector<UIView*>{b, z, x, y}));

    // The parent holds its children; the child's link to its parent is weak.
    Weak<UIView> held = x.get();
    // From here on a's child list is the only strong reference to x, so the weak pointer must
    // still be set. Removing the view from its parent drops that last reference and destroys it.
    x.reset();
    EXPECT_TRUE(held);
    held->removeFromSuperview();
    EXPECT_FALSE(held);
    Ref<UIView> orphan = make<UIView>();
    {
        // The parent dies at the end of this block while orphan lives on through its own Ref, so
        // its superview must read as null and not as a dangling pointer.
        Ref<UIView> parent = make<UIView>();
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST(ViewTree, RemovingWithoutAParentAndAddingToItselfOrADescendantChangeNothing) {
    Ref<UIView> root = make<UIView>(), child = make<UIView>(), grandchild = make<UIView>();
    root->addSubview(child);
    child->addSubview(grandchild);
    Ref<UIView> loose = make<UIView>();
    loose->removeFromSuperview();
    loose->removeFromSuperview();
    EXPECT_EQ(loose->superview(), nullptr);

    // The log may already hold matching lines, so only the difference counts. Adding child to
    // itself and adding its ancestor root under grandchild each log one refusal; the null child is
    // ignored without one, hence + 2.
    const long refusedBefore = uitest::logLinesContaining("refused");
    child->addSubview(child);
    grandchild->addSubview(root);
    child->addSubview(nullptr);
    EXPECT_EQ(uitest::logLinesContaining("refused"), refusedBefore + 2);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(order(child), (std::vector<UIView*>{grandchild}));
    EXPECT_EQ(order(grandchild), (std::vector<UIView*>{}));
}

namespace {
struct Move {
    std::int64_t tag;
    bool inWindow;
    bool operator==(const Move&) const = default;
};
// Filled by recordMoveToWindow in call order, so the vector also proves the order in which parent
// and child were told. The test clears it between phases.
std::vector<Move> moves;
// Reads window() during the callback itself, so the entry shows whether the view's window was
// already updated when the message arrived.
void recordMoveToWindow(id self, SEL) {
    auto* v = static_cast<UIView*>(self);
    moves.push_back({v->tag(), v->window() != nullptr});
}
} // namespace

TEST(ViewTree, DidMoveToWindowReachesARuntimeSubclassParentFirstOnJoiningAndLeaving) {
    Class cls = uitest::runtimeClass("WindowWatchingView", UIView::nativeClass(), [](Class c) {
        class_addIvar(c, "_note");
        // The type string "v@:" describes a method that returns void and takes just the receiver
        // and the selector, matching recordMoveToWindow.
        class_addMethod(c, rt::sel("didMoveToWindow"), rt::imp(recordMoveToWindow), "v@:");
    });
    auto makeWatcher = [&](std::int64_t tag) {
        // class_createInstance only allocates the object, so initWithFrame has to be called by
        // hand before the view is used.
        Ref<UIView> v = cast<UIView>(class_createInstance(cls));
        v->initWithFrame(CGRectMake(0, 0, 10, 10));
        v->setTag(tag);
        return v;
    };
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIView> parent = makeWatcher(1), child = makeWatcher(2), plain = make<UIView>();
    parent->addSubview(child);
    parent->addSubview(plain);  // a plain view gets the native (empty) didMoveToWindow
    EXPECT_TRUE(moves.empty()); // no window yet

    // The whole subtree joins with one call. The parent reports first, then the child, both with a
    // window already set; the plain view has no recorder and adds no entry.
    window->addSubview(parent);
    EXPECT_EQ(moves, (std::vector<Move>{{1, true}, {2, true}}));
    moves.clear();

    Ref<UIView> other = make<UIView>();
    window->addSubview(other);
    // parent changes its superview, but its window is the same before and after, so neither
    // watcher is told.
    other->addSubview(parent); // a move within the same window
    EXPECT_TRUE(moves.empty());

    parent->removeFromSuperview();
    EXPECT_EQ(moves, (std::vector<Move>{{1, false}, {2, false}}));
    EXPECT_EQ(child->window(), nullptr);
}

namespace {
// Never reset, so the expected values in the test below add up from step to step: 1, 2, 3, 4.
int hookedLayouts = 0;
// Set by MSHookMessageEx and called by the hook, so the hook must be installed before any view of
// the class is laid out.
void (*previousLayoutSubviews)(id, SEL) = nullptr;
void hookedLayoutSubviews(id self, SEL cmd) {
    ++hookedLayouts;
    previousLayoutSubviews(self, cmd);
}
} // namespace

TEST(ViewTree, HookedLayoutSubviewsRunsAtTheEndOfTheTurnAfterSetNeedsLayout) {
    // The class adds no layoutSubviews of its own, so the hook has to hand back the implementation
    // inherited from UIView. The assertion stops the test if it doesn't, because the hook calls
    // through that pointer.
    Class cls = uitest::runtimeClass("HookedLockScreenView", UIView::nativeClass(), [](Class) {});
    MSHookMessageEx(cls, rt::sel("layoutSubviews"), hookedLayoutSubviews, &previousLayoutSubviews);
    ASSERT_EQ(reinterpret_cast<IMP>(previousLayoutSubviews),
              method_getImplementation(
                  class_getInstanceMethod(UIView::nativeClass(), rt::sel("layoutSubviews"))));

    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIView> view = cast<UIView>(class_createInstance(cls));
    view->initWithFrame(CGRectMake(0, 0, 100, 100));
    window->addSubview(view);
    CATransaction::flush(); // the first layout of a new view
    EXPECT_EQ(hookedLayouts, 1);

    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    // The count is still 1 inside the block because marking does no layout. The pass runs once as
    // the turn ends, before perform returns, so two marks take the count to 2 and not 3.
    loop->perform([&] {
        view->setNeedsLayout();
        view->setNeedsLayout(); // marks once
        EXPECT_EQ(hookedLayouts, 1);
    });
    EXPECT_EQ(hookedLayouts, 2);
    loop->perform([] {});
    EXPECT_EQ(hookedLayouts, 2); // nothing marked, nothing laid out

    // Outside a window the layout waits until the view is in one again.
    view->removeFromSuperview();
    // The turn ends without a layout, as the view has no window. Putting it back into one leads to
    // a single pass at the end of that turn, which gives 3.
    loop->perform([&] { view->setNeedsLayout(); });
    EXPECT_EQ(hookedLayouts, 2);
    loop->perform([&] { window->addSubview(view); });
    EXPECT_EQ(hookedLayouts, 3);
    // layoutIfNeeded lays out at once, wherever the view is.
    view->removeFromSuperview();
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(hookedLayouts, 4);
}

TEST(ViewTree, AutoresizingSubviewsFollowTheirParentsSize) {
    Ref<UIView> parent = make<UIView>(CGRectMake(0, 0, 320, 480));
    Ref<UIView> fills = make<UIView>(CGRectMake(0, 0, 320, 480));
    fills->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    Ref<UIView> pinnedRight = make<UIView>(CGRectMake(300, 10, 20, 20));
    pinnedRight->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    Ref<UIView> fixed = make<UIView>(CGRectMake(5, 5, 10, 10));
    parent->addSubview(fills);
    parent->addSubview(pinnedRight);
    parent->addSubview(fixed);
    // The width grows by 55 and the height by 187. fills takes both; pinnedRight puts the 55 into
    // its left margin, 300 + 55 = 355, and keeps its size and its zero gap on the right; fixed has
    // no mask and stays.
    parent->setFrame(CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(fills->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(pinnedRight->frame(), CGRectMake(355, 10, 20, 20));
    EXPECT_EQ(fixed->frame(), CGRectMake(5, 5, 10, 10));
}

namespace {
int loads = 0, didLoads = 0, appearances = 0;
void customLoadView(id self, SEL) {
    ++loads;
    static_cast<UIViewController*>(self)->setView(make<UILabel>(CGRectMake(0, 0, 10, 10)));
}
void countDidLoad(id, SEL) {
    ++didLoads;
}
void countAppear(id, SEL, bool animated) {
    // An animated call adds 10 and any other adds 1, so one total shows both how many calls came
    // and whether the flag got through.
    appearances += animated ? 10 : 1;
}
} // namespace

TEST(ViewController, ViewLoadsOnceThroughTheRuntimeAndAppearanceCallsAreSentByTheCaller) {
    Class cls = uitest::runtimeClass(
        "TestLockScreenController", UIViewController::nativeClass(), [](Class c) {
            class_addMethod(c, rt::sel("loadView"), rt::imp(customLoadView), "v@:");
            class_addMethod(c, rt::sel("viewDidLoad"), rt::imp(countDidLoad), "v@:");
            class_addMethod(c, rt::sel("viewWillAppear:"), rt::imp(countAppear), "v@:B");
        });
    Ref<UIViewController> controller = cast<UIViewController>(class_createInstance(cls));
    EXPECT_FALSE(controller->isViewLoaded());
    // The first call to view() runs loadView and then viewDidLoad through the runtime, reaching
    // the replaced methods. The second returns the same view, so both counters stay at 1.
    UIView* view = controller->view();
    EXPECT_NE(dynamic_cast<UILabel*>(view), nullptr);
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(didLoads, 1);
    EXPECT_EQ(appearances, 0);
    controller->viewWillAppear(true);
    controller->viewDidAppear(true); // the native one: nothing
    EXPECT_EQ(appearances, 10);

    // The native loadView makes a plain view of the screen's bounds.
    Ref<UIViewController> plain = make<UIViewController>();
    EXPECT_EQ(plain->view()->frame(), UIScreen::mainScreen()->bounds());
}

TEST(ViewController, PresentedControllersAreObservableAndDismissed) {
    Ref<UIWindow> window = make<UIWindow>();
    Ref<UIViewController> root = make<UIViewController>();
    window->setRootViewController(root);
    Ref<UIViewController> sheet = make<UIViewController>();
    int completions = 0;
    Ref<NSBlock> done = make<NSBlock>([&] { ++completions; });
    root->presentViewController(sheet, true, done);
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    EXPECT_EQ(sheet->view()->window(), window.get());
    EXPECT_EQ(completions, 1);

    // The root already presents sheet, so this request is dropped whole: the presented controller
    // stays and the completion block is not run.
    root->presentViewController(make<UIViewController>(), true, done); // already presenting
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(completions, 1);

    // The call goes to the presented controller, yet it is root's link that is cleared. The
    // sheet's view leaves the window and the completion runs, taking the count to 2.
    sheet->dismissViewControllerAnimated(true, done); // asks its presenter
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->view()->window(), nullptr);
    EXPECT_EQ(completions, 2);
    root->dismissViewControllerAnimated(true, done); // nothing presented
    EXPECT_EQ(completions, 2);
}

TEST(Device, IdiomIsAnsweredThroughTheRuntime) {
    UIDevice* device = UIDevice::currentDevice();
    EXPECT_TRUE(device->respondsToSelector(rt::sel("userInterfaceIdiom")));
    EXPECT_EQ(msgSend<std::int64_t>(device, "userInterfaceIdiom"), UIUserInterfaceIdiomPhone);
    device->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    // The number is written out here because code that sends the message sees a plain integer, so
    // the value behind the Pad constant matters as well as its name.
    EXPECT_EQ(msgSend<std::int64_t>(device, "userInterfaceIdiom"), 1);
}
