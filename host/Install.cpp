/*
 * Connects the add-on's functions to the host's classes in one pass of 52 numbered rows, grouped
 * by class. Each group looks its class up by name, then either replaces a method, saving the
 * earlier implementation in a previous_ pointer for the replacement to reach, or adds a method
 * under a new selector. The host classes must be registered before the pass runs, because each
 * lookup happens only here. No group names a selector twice, so no row hooks on top of another in
 * its group.
 */
#include "host/Install.h"

#include "host/Lifecycle.h"
#include "host/MeteringHooks.h"
#include "host/WindowChange.h"
#include "lockscreen/LayoutPass.h"
#include "memos/CameraRedirection.h"
#include "memos/HoldToRecord.h"
#include "memos/MemoList.h"
#include "memos/MemoPage.h"
#include "memos/Playback.h"
#include "memos/RecordingAnimation.h"
#include "memos/Reminders.h"
#include "memos/SavePrompt.h"
#include "meter/CheckPeak.h"
#include "platform/runtime/Substrate.h"

namespace ondaline {

namespace {

// One host class of the table, looked up by name once, at its first row.
struct HostClass {
    // Shared by all rows of a group; it belongs to the runtime and is not released here.
    Class cls;
    explicit HostClass(const char* name) : cls(objc_getClass(name)) {}

    // R and P are deduced from both pointers, so a replacement and its previous_ pointer with
    // different signatures do not compile. The selector is only a string, though: the compiler
    // cannot tell whether its colons match the parameters in P, or whether the host's method has
    // that signature.
    template <class R, class... P>
    void replace(const char* sel, R (*replacement)(id, SEL, P...), R (**previous)(id, SEL, P...)) {
        // No type string is passed, unlike in add, because the method being hooked already carries
        // its own encoding.
        MSHookMessageEx(cls, rt::sel(sel), replacement, previous);
    }
    // The type string gives the return type, then self and the selector as "@:", then the
    // arguments: "q@:@q" returns a 64-bit integer and takes an object and a 64-bit integer.
    // Nothing compares it with the function's real signature, so the two must be changed together.
    // A method that the class merely inherits is overridden by the added one.
    template <class R, class... P>
    void add(const char* sel, R (*implementation)(id, SEL, P...), const char* types) {
        // The result is not looked at: a method the class already has stays in place.
        class_addMethod(cls, rt::sel(sel), rt::imp(implementation), types);
    }
};

} // namespace

// Meant to run once for each set of freshly registered host classes. A second run on the same
// classes would store the replacements themselves in the previous_ pointers, and a replacement
// calling through its pointer would then call itself.
void installOndaline() {
    HostClass nowPlaying("MPUNowPlayingController");
    nowPlaying.replace("_registerForNotifications", MPUNowPlayingController_registerForNotifications,
                       &previous_MPUNowPlayingController_registerForNotifications); // 1
    nowPlaying.add("resumePeak", resumePeak, "v@:");                                 // 2
    nowPlaying.add("checkPeak", checkPeak, "v@:");                                   // 3

    HostClass cell("SBLockScreenNotificationCell");
    // This class and SBLockScreenView both have layoutSubviews replaced, so each needs its own
    // previous_ pointer; a shared one would keep just the implementation saved last.
    cell.replace("layoutSubviews", SBLockScreenNotificationCell_layoutSubviews,
                 &previous_SBLockScreenNotificationCell_layoutSubviews); // 4
    cell.add("resumePeak", resumePeak, "v@:");                            // 5
    cell.add("checkPeak", checkPeak, "v@:");                              // 6

    HostClass controller("SBLockScreenViewController");
    // With the rows below, this makes the controller able to answer as a table view's data source
    // and delegate, and further down as an alert view's delegate and a picker's source. UIKit
    // finds such methods by selector, so a misspelt one is simply not called.
    controller.add("numberOfSectionsInTableView:", SBLockScreenViewController_numberOfSections,
                   "q@:@"); // 7
    controller.add("tableView:numberOfRowsInSection:", SBLockScreenViewController_numberOfRows,
                   "q@:@q"); // 8
    controller.add("tableView:cellForRowAtIndexPath:", SBLockScreenViewController_cellForRow,
                   "@@:@@"); // 9
    // The "will" forms return an object, the index path to use or nil to refuse, hence the leading
    // "@"; the "did" forms return nothing and start with "v".
    controller.add("tableView:willSelectRowAtIndexPath:", SBLockScreenViewController_willSelectRow,
                   "@@:@@"); // 10
    controller.add("tableView:willDeselectRowAtIndexPath:",
                   SBLockScreenViewController_willDeselectRow, "@@:@@"); // 11
    controller.add("tableView:didSelectRowAtIndexPath:", SBLockScreenViewController_didSelectRow,
                   "v@:@@");                                                            // 12
    controller.add("shareRecording", SBLockScreenViewController_shareRecording, "v@:"); // 13
    controller.add("playRecording", SBLockScreenViewController_playRecording, "v@:");   // 14
    controller.add("editRecording", SBLockScreenViewController_editRecording, "v@:");   // 15
    controller.add("alertView:clickedButtonAtIndex:",
                   SBLockScreenViewController_alertViewClickedButtonAtIndex, "v@:@q"); // 16
    controller.add("tableView:didDeselectRowAtIndexPath:",
                   SBLockScreenViewController_didDeselectRow, "v@:@@"); // 17
    controller.add("tableView:didUnhighlightRowAtIndexPath:",
                   SBLockScreenViewController_didUnhighlightRow, "v@:@@"); // 18
    controller.add("tableView:canEditRowAtIndexPath:", SBLockScreenViewController_canEditRow,
                   "B@:@@"); // 19
    // The arguments follow the selector's order: the table view, the editing style as a 64-bit
    // integer, then the index path.
    controller.add("tableView:commitEditingStyle:forRowAtIndexPath:",
                   SBLockScreenViewController_commitEditingStyle, "v@:@q@"); // 20
    // The row height is a CGFloat, which is "d" on a 64-bit platform; a 32-bit one would need "f".
    controller.add("tableView:heightForRowAtIndexPath:", SBLockScreenViewController_heightForRow,
                   "d@:@@"); // 21
    controller.add("numberOfComponentsInPickerView:", SBLockScreenViewController_numberOfComponents,
                   "q@:@"); // 22
    controller.add("pickerView:numberOfRowsInComponent:",
                   SBLockScreenViewController_numberOfRowsInComponent, "q@:@q"); // 23
    controller.add("pickerView:titleForRow:forComponent:", SBLockScreenViewController_titleForRow,
                   "@@:@qq"); // 24
    controller.replace("loadView", SBLockScreenViewController_loadView,
                       &previous_SBLockScreenViewController_loadView); // 25
    controller.add("autoPlayTimerRecording", SBLockScreenViewController_autoPlayTimerRecording,
                   "v@:"); // 26
    // Despite the setter-like name, the selector has no colon and the method takes no argument.
    controller.add("setTimerRecording", SBLockScreenViewController_setTimerRecording,
                   "v@:");                                                          // 27
    controller.add("timerChecker", SBLockScreenViewController_timerChecker, "v@:"); // 28
    controller.add("deleteTimerRecording", SBLockScreenViewController_deleteTimerRecording,
                   "v@:"); // 29
    controller.replace("_handleDisplayTurnedOn", SBLockScreenViewController_handleDisplayTurnedOn,
                       &previous_handleDisplayTurnedOn); // 30
    // The same checkPeak function is added to four classes, so its self may be a now-playing
    // controller, a notification cell, this controller or the lock-screen view.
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
    // The controller has this selector too, with a different function; which one runs depends on
    // the object set as the alert's delegate.
    lockView.add("alertView:clickedButtonAtIndex:", SBLockScreenView_alertViewClickedButtonAtIndex,
                 "v@:@q"); // 36
    // One object argument is the form of a gesture recognizer's action, so the trailing colon must
    // stay in the selector wherever it is registered as a target.
    lockView.add("handleLongPressGestureVisualizer:",
                 SBLockScreenView_handleLongPressGestureVisualizer, "v@:@"); // 37
    lockView.add("checkPeak", checkPeak, "v@:");                             // 38
    lockView.add("checkPeak2", checkPeak2, "v@:");                           // 39
    lockView.replace("didMoveToWindow", SBLockScreenView_didMoveToWindow,
                     &previous_SBLockScreenView_didMoveToWindow); // 40
    lockView.replace("_setCurrentPage:", SBLockScreenView_setCurrentPage,
                     &previous_SBLockScreenView_setCurrentPage); // 41

    // From this group to the end there are only replacements, so these rows rely on methods the
    // host already provides and bring no new selectors.
    HostClass camera("SBLockScreenCameraController");
    camera.replace("activateCamera", SBLockScreenCameraController_activateCamera,
                   &previous_SBLockScreenCameraController_activateCamera); // 42
    camera.replace("_didActivate", SBLockScreenCameraController_didActivate,
                   &previous_SBLockScreenCameraController_didActivate); // 43
    camera.replace("prepareForSlideUpAnimation", SBLockScreenCameraController_prepareForSlideUp,
                   &previous_SBLockScreenCameraController_prepareForSlideUp); // 44
    camera.replace("handleMenuButtonTap", SBLockScreenCameraController_handleMenuButtonTap,
                   &previous_SBLockScreenCameraController_handleMenuButtonTap); // 45
    camera.replace("_removeCameraPreviewViews",
                   SBLockScreenCameraController_removeCameraPreviewViews,
                   &previous_SBLockScreenCameraController_removeCameraPreviewViews); // 46

    HostClass bounce("SBLockScreenBounceAnimator");
    bounce.replace("_handleTapGesture:", SBLockScreenBounceAnimator_handleTapGesture,
                   &previous_SBLockScreenBounceAnimator_handleTapGesture); // 47

    HostClass hints("SBLockScreenHintManager");
    hints.replace("_cameraGrabberZone", SBLockScreenHintManager_cameraGrabberZone,
                  &previous_SBLockScreenHintManager_cameraGrabberZone); // 48
    // Both arguments after self and the selector must be in the replacement's signature, even if
    // it ignores one, so that the previous implementation can be called with the full set.
    hints.replace(
        "_isBounceEnabledForController:locationInWindow:", SBLockScreenHintManager_isBounceEnabled,
        &previous_SBLockScreenHintManager_isBounceEnabled); // 49
    hints.replace(
        "gestureRecognizer:shouldReceiveTouch:", SBLockScreenHintManager_shouldReceiveTouch,
        &previous_SBLockScreenHintManager_shouldReceiveTouch); // 50

    HostClass grabber("SBCameraGrabberView");
    grabber.replace("pointInside:withEvent:", SBCameraGrabberView_pointInside,
                    &previous_SBCameraGrabberView_pointInside); // 51

    HostClass backlight("SBBacklightController");
    // Four colons mean four arguments, the last being the completion; a replacement that holds the
    // call back also holds back what the host passed there.
    backlight.replace("animateBacklightToFactor:duration:source:completion:",
                      SBBacklightController_animateBacklight, &previous_animateBacklight); // 52
}

} // namespace ondaline
