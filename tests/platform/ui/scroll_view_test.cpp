/*
 * Checks a paged scroll view, with and without a finger on it. The content offset is the value
 * behind everything here: it is the bounds origin, the current page is rounded from it, and jumps
 * and drags change it. A change made by a page jump is also passed on to the delegate.
 */
#include "ui_test_support.h"

#include "platform/ui/UIKit.h"

namespace {
int scrolls = 0;
void didScroll(id, SEL, id scrollView) {
    EXPECT_NE(dynamic_cast<UIScrollView*>(scrollView), nullptr);
    ++scrolls;
}

struct PagedScrollView : ::testing::Test {
    Ref<UIScrollView> scroll = make<UIScrollView>(CGRectMake(0, 0, 320, 568));
    void SetUp() override {
        // Three pages of 320 points, so the last page is number 2, at offset 640.
        scroll->setContentSize(CGSizeMake(3 * 320, 568));
        scroll->setPagingEnabled(true);
    }
};
} // namespace

// Offset over width, rounded to the nearest page: 159 / 320 is just under a half and stays on 0,
// 160 / 320 is exactly a half and goes to 1. An offset set directly is not clamped, so -200 gives
// -0.625 and page -1.
TEST_F(PagedScrollView, CurrentPageIsTheRoundedOffsetInWidths) {
    const struct {
        double x;
        std::int64_t page;
    } cases[] = {{0, 0}, {159, 0}, {160, 1}, {470, 1}, {500, 2}, {640, 2}, {-200, -1}};
    for (const auto& c : cases) {
        scroll->setContentOffset({c.x, 0});
        EXPECT_EQ(scroll->currentPage(), c.page) << c.x;
        EXPECT_EQ(scroll->bounds().origin.x, c.x); // the offset is the bounds origin
    }
    EXPECT_EQ(make<UIScrollView>()->currentPage(), 0); // no width, no pages to speak of
}

TEST_F(PagedScrollView, ScrollToPageMovesTheContentAndTellsTheDelegate) {
    Class cls = uitest::runtimeClass("ScrollTestDelegate", NSObject::nativeClass(), [](Class c) {
        class_addMethod(c, rt::sel("scrollViewDidScroll:"), rt::imp(didScroll), "v@:@");
    });
    Ref<NSObject> delegate = class_createInstance(cls);
    scroll->setDelegate(delegate);
    Ref<UIView> onSecondPage = make<UIView>(CGRectMake(320 + 10, 0, 10, 10));
    scroll->addSubview(onSecondPage);

    scroll->scrollToPage(1);
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(320, 0));
    // Content x 330 less the offset 320 is 10. The scroll view has no superview here, so the
    // target passed is null.
    EXPECT_EQ(onSecondPage->convertPointToView({0, 0}, scroll->superview()), CGPointMake(10, 0));
    scroll->scrollToPage(7); // clamped to the last page
    EXPECT_EQ(scroll->currentPage(), 2);
    scroll->scrollToPage(2); // no change, no message
    // The jumps to pages 1 and 2 count; the repeated jump to page 2 does not.
    EXPECT_EQ(scrolls, 2);
    scroll->setDelegate(make<NSObject>()); // a delegate without the method is simply not told
    scroll->scrollToPage(0);
    EXPECT_EQ(scrolls, 2);
}

TEST_F(PagedScrollView, DraggingScrollsAndSnapsToTheNearestPage) {
    Ref<UIWindow> window = make<UIWindow>();
    window->makeKeyAndVisible();
    window->addSubview(scroll);
    Ref<UIView> content = make<UIView>(CGRectMake(0, 0, 960, 568)); // passes touches to its parent
    scroll->addSubview(content);
    window->sendTouch(UITouchPhaseBegan, {300, 100});
    window->sendTouch(UITouchPhaseMoved, {100, 100});
    EXPECT_TRUE(scroll->isDragging());
    // The finger went 200 points left, so the offset grew by 200.
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(200, 0));
    window->sendTouch(UITouchPhaseEnded, {100, 100});
    // 200 / 320 = 0.625 rounds to page 1. The snap is complete when the touch end returns, as no
    // run loop runs in between.
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(320, 0));
    EXPECT_EQ(scroll->currentPage(), 1);
}
