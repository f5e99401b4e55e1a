/*
 * Drives the springboard's events (buttons, unlock and lock, pages, notifications, music, touches)
 * and checks which runtime messages they send, and in what order. Each hook appends a line to the
 * shared `trace()` and then calls the implementation it replaced, so the host still behaves
 * normally while it is watched. Hooks go in after `boot()`, because the classes must be registered
 * first, and boot's own messages therefore stay out of the trace. Tests clear the trace where
 * setup steps would otherwise show up in it.
 */
#include "HostFixture.h"

#include "device/springboard/NotificationCell.h"
#include "platform/runtime/Substrate.h"

using hosttest::HostTest;
using hosttest::trace;

namespace {

// Filled by `MSHookMessageEx` with the implementation being replaced; it is null until then, so
// the hook may only run once installed. The pairs below work the same way.
void (*previousDisplayOff)(id, SEL) = nullptr;
void displayOffHook(id self, SEL cmd) {
    trace().push_back("_handleDisplayTurnedOff");
    previousDisplayOff(self, cmd);
}
void (*previousDisplayOn)(id, SEL) = nullptr;
void displayOnHook(id self, SEL cmd) {
    trace().push_back("_handleDisplayTurnedOn");
    previousDisplayOn(self, cmd);
}
// The parameter types must match the method's encoding, here `q` for a 64-bit page; the unlock
// source below is a plain int.
void (*previousSetPage)(id, SEL, std::int64_t) = nullptr;
void setPageHook(id self, SEL cmd, std::int64_t page) {
    trace().push_back("_setCurrentPage: " + std::to_string(page));
    previousSetPage(self, cmd, page);
}
void (*previousFinishUnlock)(id, SEL, int) = nullptr;
void finishUnlockHook(id self, SEL cmd, int source) {
    trace().push_back("finishUIUnlockFromSource: " + std::to_string(source));
    previousFinishUnlock(self, cmd, source);
}
void (*previousDidDisappear)(id, SEL, bool) = nullptr;
void didDisappearHook(id self, SEL cmd, bool animated) {
    trace().push_back(std::string("viewDidDisappear: ") + (animated ? "YES" : "NO"));
    previousDidDisappear(self, cmd, animated);
}
void (*previousMoveToWindow)(id, SEL) = nullptr;
void moveToWindowHook(id self, SEL cmd) {
    // The view's window has already changed when this message arrives, so a null window means the
    // view has just left.
    trace().push_back(std::string("didMoveToWindow ") +
                      (static_cast<UIView*>(self)->window() ? "in" : "out"));
    previousMoveToWindow(self, cmd);
}
void (*previousViewLayout)(id, SEL) = nullptr;
void viewLayoutHook(id self, SEL cmd) {
    trace().push_back("SBLockScreenView layoutSubviews");
    previousViewLayout(self, cmd);
}
void (*previousCellLayout)(id, SEL) = nullptr;
void cellLayoutHook(id self, SEL cmd) {
    // The label text goes into the trace so that layouts of different cells can be told apart. It
    // is read before the host lays the cell out, so the text must be set by then.
    trace().push_back("cell layoutSubviews " +
                      springboard::notificationCellLabel(static_cast<UIView*>(self))->text());
    previousCellLayout(self, cmd);
}
void (*previousRegister)(id, SEL) = nullptr;
void registerHook(id self, SEL cmd) {
    trace().push_back("_registerForNotifications");
    previousRegister(self, cmd);
}

// Kept apart from the view's hooks so that a test can trace the controller alone, without layout
// lines in between.
void hookController() {
    Class c = objc_getClass("SBLockScreenViewController");
    MSHookMessageEx(c, rt::sel("_handleDisplayTurnedOff"), displayOffHook, &previousDisplayOff);
    MSHookMessageEx(c, rt::sel("_handleDisplayTurnedOn"), displayOnHook, &previousDisplayOn);
    MSHookMessageEx(c, rt::sel("finishUIUnlockFromSource:"), finishUnlockHook,
                    &previousFinishUnlock);
    MSHookMessageEx(c, rt::sel("viewDidDisappear:"), didDisappearHook, &previousDidDisappear);
}

void hookLockScreenView() {
    Class v = objc_getClass("SBLockScreenView");
    MSHookMessageEx(v, rt::sel("_setCurrentPage:"), setPageHook, &previousSetPage);
    MSHookMessageEx(v, rt::sel("didMoveToWindow"), moveToWindowHook, &previousMoveToWindow);
    MSHookMessageEx(v, rt::sel("layoutSubviews"), viewLayoutHook, &previousViewLayout);
}

using Trace = std::vector<std::string>;

} // namespace

TEST_F(HostTest, LockButtonTogglesTheDisplayThroughTheController) {
    auto& sb = boot();
    hookController();
    sb.lockButton();
    EXPECT_EQ(trace(), Trace{"_handleDisplayTurnedOff"});
    EXPECT_FALSE(sb.isDisplayOn());
    EXPECT_EQ(sb.backlightFactor(), 0.0);
    EXPECT_FALSE(sb.backlight().isIdleCountdownRunning());

    // Neither this call nor the later `home()` on a lit screen may add to the trace.
    sb.displayOff(); // already dark: nothing
    sb.home();       // the menu button lights a dark screen
    EXPECT_EQ(trace(), (Trace{"_handleDisplayTurnedOff", "_handleDisplayTurnedOn"}));
    EXPECT_TRUE(sb.isDisplayOn());
    EXPECT_EQ(sb.backlightFactor(), 1.0);
    sb.home(); // lit: nothing
    sb.lockButton();
    sb.lockButton();
    // Off and on from the first part, then off and on from the two presses just above: four in
    // all, as the calls without effect left nothing.
    EXPECT_EQ(trace().size(), 4u);
    EXPECT_EQ(trace().back(), "_handleDisplayTurnedOn");
}

TEST_F(HostTest, UnlockAndLockSendTheDocumentedMessagesInOrder) {
    auto& sb = boot();
    hookController();
    hookLockScreenView();
    // Gives the unlock a cell to remove, which is checked below. Its own layout messages are
    // cleared from the trace first.
    sb.notification("left on the lock screen");
    trace().clear();

    sb.unlock();
    // The page moves to 0 and the controller finishes the unlock while the view is still in the
    // window; the view leaves last.
    EXPECT_EQ(trace(), (Trace{"_setCurrentPage: 0", "finishUIUnlockFromSource: 0",
                              "viewDidDisappear: YES", "didMoveToWindow out"}));
    EXPECT_FALSE(sb.isLocked());
    EXPECT_EQ(sb.lockScreenView()->window(), nullptr);
    EXPECT_EQ(sb.currentPage(), 0);
    EXPECT_FALSE(sb.backlight().isIdleCountdownRunning());
    for (const Ref<UIView>& sub : part("_foregroundView")->subviews())
        EXPECT_FALSE(sub->isKindOfClass(objc_getClass("SBLockScreenNotificationCell")));

    trace().clear();
    sb.unlock(); // already unlocked: nothing
    sb.lock();
    // Locking runs the other way round: the view enters the window and is laid out before page 1
    // is set. The ignored second unlock would have shown up ahead of these.
    EXPECT_EQ(trace(), (Trace{"didMoveToWindow in", "SBLockScreenView layoutSubviews",
                              "_setCurrentPage: 1"}));
    EXPECT_TRUE(sb.isLocked());
    EXPECT_EQ(sb.lockScreenView()->window(), sb.window());
    EXPECT_EQ(sb.currentPage(), 1);
    EXPECT_TRUE(sb.backlight().isIdleCountdownRunning());
}

TEST_F(HostTest, DarkPhonesLockAndLockedDarkPhonesLightToUnlock) {
    auto& sb = boot();
    hookController();
    hookLockScreenView();
    // Starts from an unlocked, lit phone, so the next button press has to lock as well as darken.
    sb.unlock();
    trace().clear();
    sb.lockButton(); // an unlocked phone going dark puts its lock screen back first
    EXPECT_EQ(trace(), (Trace{"didMoveToWindow in", "SBLockScreenView layoutSubviews",
                              "_setCurrentPage: 1", "_handleDisplayTurnedOff"}));
    EXPECT_TRUE(sb.isLocked());
    trace().clear();
    sb.unlock(); // a dark phone lights before it unlocks
    ASSERT_FALSE(trace().empty());
    // Only the first message matters here; the rest of the unlock order is checked in the test
    // above.
    EXPECT_EQ(trace().front(), "_handleDisplayTurnedOn");
    EXPECT_FALSE(sb.isLocked());
}

TEST_F(HostTest, PageChangesScrollAndTellTheView) {
    auto& sb = boot();
    hookLockScreenView();
    sb.setPage(0);
    EXPECT_EQ(sb.currentPage(), 0);
    EXPECT_EQ(cast<UIScrollView>(part("_scrollView"))->contentOffset(), CGPointMake(0, 0));
    sb.setPage(7); // clamped to the last page
    EXPECT_EQ(sb.currentPage(), 1);
    // The layout follows each page message. The request for page 7 is already clamped when it
    // reaches the view, so the trace shows 1.
    EXPECT_EQ(trace(), (Trace{"_setCurrentPage: 0", "SBLockScreenView layoutSubviews",
                              "_setCurrentPage: 1", "SBLockScreenView layoutSubviews"}));
}

TEST_F(HostTest, NotificationAddsACellAndLaysOutTheCellAndTheLockScreen) {
    auto& sb = boot();
    hookLockScreenView();
    MSHookMessageEx(objc_getClass("SBLockScreenNotificationCell"), rt::sel("layoutSubviews"),
                    cellLayoutHook, &previousCellLayout);
    sb.lockButton(); // a notification on a dark lock screen lights it
    sb.notification("Alice: hello");
    sb.notification("Bob: hi");
    EXPECT_TRUE(sb.isDisplayOn());
    // The controller is not hooked here, so lighting the display leaves no line; `isDisplayOn()`
    // covers it. Each notification lays out the lock screen first and then only its own new cell:
    // Alice's is not laid out again for Bob.
    EXPECT_EQ(trace(), (Trace{"SBLockScreenView layoutSubviews", "cell layoutSubviews Alice: hello",
                              "SBLockScreenView layoutSubviews", "cell layoutSubviews Bob: hi"}));

    std::vector<UIView*> cells;
    for (const Ref<UIView>& sub : part("_foregroundView")->subviews())
        if (sub->isKindOfClass(objc_getClass("SBLockScreenNotificationCell"))) cells.push_back(sub);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(springboard::notificationCellLabel(cells[1])->text(), "Bob: hi");
    // Cells stack downwards without overlapping; the 1 point of slack allows edges that touch or
    // round.
    EXPECT_GT(cells[1]->frame().origin.y,
              cells[0]->frame().origin.y + cells[0]->frame().size.height - 1);
    // The inset applies to both sides, so the label is 24 points narrower and 12 points lower than
    // its cell.
    EXPECT_EQ(springboard::notificationCellLabel(cells[0])->frame(),
              CGRectInset(cells[0]->bounds(), 12, 6));
}

TEST_F(HostTest, MusicRegistersANowPlayingControllerAndShowsTheControls) {
    auto& sb = boot();
    hookLockScreenView();
    MSHookMessageEx(objc_getClass("MPUNowPlayingController"), rt::sel("_registerForNotifications"),
                    registerHook, &previousRegister);
    sb.music(true);
    // A second registration or layout from this call would lengthen the trace checked next.
    sb.music(true); // already playing: nothing
    EXPECT_EQ(trace(), (Trace{"_registerForNotifications", "SBLockScreenView layoutSubviews"}));
    EXPECT_FALSE(part("_mediaControlsContainerView")->isHidden());
    EXPECT_FALSE(part("_mediaControlsContainerView")->subviews().empty());
    auto isNowPlaying = [](id o) {
        return o->isKindOfClass(objc_getClass("MPUNowPlayingController"));
    };
    // A fresh list is fetched after each change, since the controller exists only while music
    // plays: one now, none after `music(false)`.
    auto objects = sb.hostObjects();
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(), isNowPlaying), 1);

    sb.music(false);
    EXPECT_TRUE(part("_mediaControlsContainerView")->isHidden());
    objects = sb.hostObjects();
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(), isNowPlaying), 0);
    EXPECT_EQ(trace().back(), "SBLockScreenView layoutSubviews");
}

TEST_F(HostTest, TouchesReachTheWindowOnlyWhileTheDisplayIsLit) {
    auto& sb = boot();
    sb.touch(UITouchPhaseBegan, CGPointMake(100, 300));
    ASSERT_NE(sb.window()->activeTouch(), nullptr);
    // The hit test goes down to the deepest view under the point, so the touch belongs to
    // `_foregroundLockView` and not to the window.
    EXPECT_EQ(sb.window()->activeTouch()->view(), part("_foregroundLockView"));
    sb.touch(UITouchPhaseEnded, CGPointMake(100, 300));
    EXPECT_EQ(sb.window()->activeTouch(), nullptr);

    // The same touch at the same point, now in the dark: it is dropped before the window sees it,
    // so no active touch is left waiting for its end.
    sb.lockButton();
    sb.touch(UITouchPhaseBegan, CGPointMake(100, 300));
    EXPECT_EQ(sb.window()->activeTouch(), nullptr);
}
