#include "lockscreen/LayoutPass.h"

#include "lockscreen/ElementConstruction.h"
#include "lockscreen/ElementPlacement.h"
#include "lockscreen/LockScreenViews.h"
#include "meter/Companion.h"
#include "meter/PageOffset.h"
#include "settings/FormFlags.h"
#include "settings/Preferences.h"
#include "settings/TintColor.h"

namespace ondaline {

LockScreenViews lockScreenViews;
Ref<UILongPressGestureRecognizer> longPressGesture;

void (*previous_SBLockScreenView_layoutSubviews)(id, SEL) = nullptr;

namespace {

// The visualizer is built for the current window (the phone's `contentCreated2`).
bool visualizerBuilt = false;
// The memo marker in the bottom-left corner (the phone's `menuButton`).
Ref<UIView> memoMarker;

// The cast is checked, so an instance variable that holds something other than a view gives a null
// reference.
Ref<UIView> viewInIvar(id lockScreenView, const char* name) {
    return Ref<UIView>(cast<UIView>(rt::ivarNamed(lockScreenView, name)));
}

void attachLongPress(id self) {
    // Each creation pass makes a new recogniser. The one it replaces is detached from its view, so
    // presses after many lock and unlock cycles reach one handler, not hundreds.
    if (longPressGesture)
        rt::send(longPressGesture->view(), &UIView::removeGestureRecognizer,
                 longPressGesture.get());
    longPressGesture =
        make<UILongPressGestureRecognizer>(self, rt::sel("handleLongPressGestureVisualizer:"));
    longPressGesture->setNumberOfTouchesRequired(1);
    longPressGesture->setAllowableMovement(10);
    longPressGesture->setMinimumPressDuration(0.25);
    if (!companionEnabled() && prefBool("holdGesture"))
        rt::send(lockScreenViews.foregroundOverlay, &UIView::addGestureRecognizer,
                 longPressGesture.get());
}

void addMarker(id self) {
    // The same goes for the marker: the previous one leaves its parent instead of stacking under
    // the new one, adding opacity with every creation pass.
    if (memoMarker) memoMarker->removeFromSuperview();
    const double H = screenHeight();
    memoMarker = make<UIView>(CGRectMake(7, H - 7 - 30, 30, 30));
    memoMarker->setBackgroundColor(
        msgSend<Ref<UIColor>>(self, "_averageWallpaperColorForFrame:",
                              rt::send(lockScreenViews.foregroundOverlay, &UIView::frame)));
    memoMarker->setAlpha(0.8);
    memoMarker->layer()->setCornerRadius(15);
    memoMarker->setUserInteractionEnabled(false);
    rt::send(lockScreenViews.foregroundOverlay, &UIView::addSubview, memoMarker.get());
}

} // namespace

void SBLockScreenView_layoutSubviews(id self, SEL _cmd) {
    previous_SBLockScreenView_layoutSubviews(self, _cmd);
    loadPreferences();
    lockScreenViews.elementContainer = viewInIvar(self, "_foregroundLockView");
    lockScreenViews.foregroundOverlay = viewInIvar(self, "_foregroundView");
    if (!prefBool("visualizer")) return;
    updateFormFlags();
    if (prefEquals("tColor", "avgColor")) setAverageColorRequested(true);
    setElementsOnMusicControls(prefBool("onlyMusic"));
    lockScreenViews.elementContainer = viewInIvar(
        self, elementsOnMusicControls() ? "_mediaControlsContainerView" : "_foregroundLockView");
    if (visualizerBuilt) return;

    attachLongPress(self);
    updateRandomFormFlag();
    for (Form form : kCreationOrder) {
        if (!formFlag(form)) continue;
        buildForm(form, self);
        placeForm(form);
    }
    visualizerBuilt = true;
    addMarker(self);
    setAverageColorRequested(false);
}

void tearDownVisualizer() {
    visualizerBuilt = false;
    // Only the elements leave their parents here. The marker and the recogniser stay until the
    // next build swaps them for new ones.
    for (auto& element : elementViews)
        rt::send(element, &UIView::removeFromSuperview);
    resetFormFlags();
}

} // namespace ondaline
