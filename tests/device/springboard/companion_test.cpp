/*
 * Checks the companion in its three modes, as other code sees it: through class lookups and
 * messages to `CVResources` and `CVAPI`. Absent means the classes are not registered, Disabled
 * means they exist but answer false or nil, and Enabled puts a paged scroll view in the window
 * above the lock screen. The helpers look the classes up again on every call, so the same question
 * can be asked in each mode. The last test covers the mode names alone and needs no springboard.
 */
#include "HostFixture.h"

using hosttest::HostTest;

namespace {

// Takes the configuration by value, so the caller's copy keeps its own mode.
springboard::Configuration withCompanion(springboard::Configuration c, companion::Mode mode) {
    c.companion = mode;
    return c;
}

bool lockScreenEnabled() {
    return msgSend<bool>(objc_getClass("CVResources"), "lockScreenEnabled");
}
Ref<UIScrollView> mainScrollView() {
    return msgSend<Ref<UIScrollView>>(objc_getClass("CVAPI"), "mainScrollView");
}

// Subviews are ordered back to front, so a higher index is drawn on top. A view that is not a
// direct subview gives the number of subviews.
std::size_t indexInWindow(UIWindow* window, UIView* view) {
    const auto subs = window->subviews();
    return static_cast<std::size_t>(std::find(subs.begin(), subs.end(), Ref<UIView>(view)) -
                                    subs.begin());
}

} // namespace

TEST_F(HostTest, WithoutTheCompanionItsClassesDoNotExist) {
    auto& sb = boot(withCompanion(config(), companion::Mode::Absent));
    EXPECT_EQ(sb.companion(), nullptr);
    for (const char* name : {"CVResources", "CVAPI", "CVTimeDateAndMusicContainerView"})
        EXPECT_EQ(objc_getClass(name), nullptr) << name;
    EXPECT_FALSE(lockScreenEnabled()); // a message to a missing class answers false
}

TEST_F(HostTest, AnInstalledButDisabledCompanionAnswersFalseAndHasNoViews) {
    auto& sb = boot(withCompanion(config(), companion::Mode::Disabled));
    ASSERT_NE(sb.companion(), nullptr);
    ASSERT_NE(objc_getClass("CVResources"), nullptr);
    // Both classes must exist here: a message to nil would also answer false, and the checks below
    // could not tell Disabled from Absent.
    ASSERT_NE(objc_getClass("CVAPI"), nullptr);
    EXPECT_FALSE(lockScreenEnabled());
    EXPECT_FALSE(mainScrollView());
    EXPECT_FALSE(msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "timeDateAndMusicContainerView"));
    EXPECT_EQ(sb.window()->subviews().size(), 1u); // the lock screen alone
}

TEST_F(HostTest, AnEnabledCompanionShowsItsPagedScrollViewOverTheLockScreen) {
    auto& sb = boot(withCompanion(config(), companion::Mode::Enabled));
    EXPECT_TRUE(lockScreenEnabled());
    Ref<UIScrollView> pages = mainScrollView();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages.get(), sb.companion()->mainScrollView());
    EXPECT_EQ(pages->window(), sb.window());
    EXPECT_GT(indexInWindow(sb.window(), pages), indexInWindow(sb.window(), sb.lockScreenView()));
    EXPECT_TRUE(pages->isPagingEnabled());
    EXPECT_EQ(pages->frame(), CGRectMake(0, 0, 320, 568));
    // Three pages of 320 make 960, and the offset of 320 is the middle one, page 1.
    EXPECT_EQ(pages->contentSize().width, 3 * 320.0);
    EXPECT_EQ(pages->contentOffset(), CGPointMake(320, 0));

    Ref<UIView> holder =
        msgSend<Ref<UIView>>(objc_getClass("CVAPI"), "timeDateAndMusicContainerView");
    ASSERT_TRUE(holder);
    EXPECT_STREQ(class_getName(object_getClass(holder)), "CVTimeDateAndMusicContainerView");
    EXPECT_EQ(holder->superview(), pages.get());
    Ref<UIView> music = msgSend<Ref<UIView>>(holder, "musicContainer");
    ASSERT_TRUE(music);
    EXPECT_EQ(sb.ivarNameOf(music), "_musicContainer");
    EXPECT_TRUE(music->isDescendantOfView(holder));
    // Each successful cast adds 1, so only the buttons among the subviews are counted.
    int buttons = 0;
    for (const Ref<UIView>& sub : music->subviews())
        buttons += cast<UIButton>(sub.get()) != nullptr;
    EXPECT_EQ(buttons, 3);
    EXPECT_TRUE(music->isHidden());
    sb.music(true);
    EXPECT_FALSE(music->isHidden());
    auto objects = sb.hostObjects();
    EXPECT_NE(std::find(objects.begin(), objects.end(), holder.get()), objects.end());

    // It is a lock screen: it leaves with the lock screen and comes back on page 1.
    pages->scrollToPage(2);
    // The scroll to page 2 left the offset at 640, so finding 320 after `lock()` shows that it was
    // reset and not merely kept.
    sb.unlock();
    EXPECT_EQ(pages->window(), nullptr);
    sb.lock();
    EXPECT_EQ(pages->window(), sb.window());
    EXPECT_EQ(pages->contentOffset(), CGPointMake(320, 0));
}

// Each mode must survive the trip to its name and back; a name that matches none gives an empty
// optional, not a default mode.
TEST(CompanionMode, NamesReadBackAndUnknownNamesAreRefused) {
    for (companion::Mode m :
         {companion::Mode::Absent, companion::Mode::Disabled, companion::Mode::Enabled})
        EXPECT_EQ(companion::parseMode(companion::modeName(m)), m);
    EXPECT_EQ(companion::parseMode("on"), std::nullopt);
}
