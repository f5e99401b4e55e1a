#include "host/Install.h"

#include "host/Lifecycle.h"
#include "lockscreen/LayoutPass.h"
#include "meter/CheckPeak.h"
#include "meter/MeteringHooks.h"
#include "platform/runtime/Substrate.h"

namespace ondaline {

namespace {

// One host class of the table, looked up by name once, at its first row.
struct HostClass {
    Class cls;
    explicit HostClass(const char* name) : cls(objc_getClass(name)) {}

    template <class R, class... P>
    void replace(const char* sel, R (*replacement)(id, SEL, P...), R (**previous)(id, SEL, P...)) {
        MSHookMessageEx(cls, rt::sel(sel), replacement, previous);
    }
    template <class R, class... P>
    void add(const char* sel, R (*implementation)(id, SEL, P...), const char* types) {
        // The result is not looked at: a method the class already has stays in place.
        class_addMethod(cls, rt::sel(sel), rt::imp(implementation), types);
    }
};

} // namespace

void installOndaline() {
    HostClass nowPlaying("MPUNowPlayingController");
    nowPlaying.replace("_registerForNotifications", MPUNowPlayingController_registerForNotifications,
                       &previous_MPUNowPlayingController_registerForNotifications); // 1
    nowPlaying.add("resumePeak", resumePeak, "v@:");                                 // 2
    nowPlaying.add("checkPeak", checkPeak, "v@:");                                   // 3

    HostClass cell("SBLockScreenNotificationCell");
    cell.replace("layoutSubviews", SBLockScreenNotificationCell_layoutSubviews,
                 &previous_SBLockScreenNotificationCell_layoutSubviews); // 4
    cell.add("resumePeak", resumePeak, "v@:");                            // 5
    cell.add("checkPeak", checkPeak, "v@:");                              // 6

    HostClass controller("SBLockScreenViewController");
    // Rows 7 to 29 (memo page, list, playback, reminders) join here with the memo library.
    controller.replace("_handleDisplayTurnedOn", SBLockScreenViewController_handleDisplayTurnedOn,
                       &previous_handleDisplayTurnedOn); // 30
    controller.add("checkPeak", checkPeak, "v@:");        // 31
    controller.replace("_handleDisplayTurnedOff", SBLockScreenViewController_handleDisplayTurnedOff,
                       &previous_handleDisplayTurnedOff); // 32
    controller.replace("finishUIUnlockFromSource:",
                       SBLockScreenViewController_finishUIUnlockFromSource,
                       &previous_finishUIUnlockFromSource); // 33
    controller.replace("viewDidDisappear:", SBLockScreenViewController_viewDidDisappear,
                       &previous_viewDidDisappear); // 34

    HostClass lockView("SBLockScreenView");
    lockView.replace("layoutSubviews", SBLockScreenView_layoutSubviews,
                     &previous_SBLockScreenView_layoutSubviews); // 35
    // Rows 36 and 37 (save prompt, hold-to-record) join here with the voice memos.
    lockView.add("checkPeak", checkPeak, "v@:"); // 38
    // Row 39 (checkPeak2) joins with the recording-time animation.
    lockView.replace("didMoveToWindow", SBLockScreenView_didMoveToWindow,
                     &previous_SBLockScreenView_didMoveToWindow); // 40
    lockView.replace("_setCurrentPage:", SBLockScreenView_setCurrentPage,
                     &previous_SBLockScreenView_setCurrentPage); // 41

    // Rows 42 to 51 (camera page redirection) join here with the memo library.

    HostClass backlight("SBBacklightController");
    backlight.replace("animateBacklightToFactor:duration:source:completion:",
                      SBBacklightController_animateBacklight, &previous_animateBacklight); // 52
}

} // namespace ondaline
