// SBLockScreenCameraController: the camera page's own steps. The springboard's camera page
// (CameraPage.h) sends them as the slide goes; what each one does here is what the phone's camera
// controller does, on a camera preview placeholder instead of a camera.
//
//   prepareForSlideUpAnimation   the page goes to the back of the lock-screen view, with a black
//                                preview placeholder in it (a camera that has not started)
//   activateCamera               the camera starts: the preview shows the viewfinder
//   _didActivate                 the camera is in use: the lock screen's idle countdown stops
//   handleMenuButtonTap          the menu button closes the page; answers whether there was one
//   _removeCameraPreviewViews    the preview placeholder leaves the page
#include "device/springboard/CameraPage.h"
#include "device/springboard/HostMethods.h"
#include "device/springboard/Springboard.h"

namespace springboard {

namespace {

// Parts of the preview placeholder, found by tag.
enum Tag : std::int64_t { kViewfinderLabel = 0x5C01, kShutterButton };

void setIvar(id object, const char* name, id value) {
    object_setIvar(object, class_getInstanceVariable(object_getClass(object), name), value);
}

UIView* ivarView(id object, const char* name) {
    return cast<UIView>(rt::ivarNamed(object, name));
}

// The viewfinder of a running camera: a grey picture with its label and the shutter button.
void showViewfinder(UIView* preview) {
    preview->setBackgroundColor(UIColor::darkGrayColor());
    if (preview->viewWithTag(kViewfinderLabel)) return;
    const double W = preview->bounds().size.width, H = preview->bounds().size.height;
    Ref<UILabel> label = make<UILabel>(CGRectMake(0, 0.45 * H, W, 30));
    label->setTag(kViewfinderLabel);
    label->setFont(UIFont::systemFontOfSize(22));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText("Camera");
    preview->addSubview(label);
    Ref<UIView> shutter = make<UIView>(CGRectMake(W / 2 - 32, H - 96, 64, 64));
    shutter->setTag(kShutterButton);
    shutter->setBackgroundColor(UIColor::whiteColor());
    shutter->layer()->setCornerRadius(32);
    preview->addSubview(shutter);
}

// ---- Methods ----

void prepareForSlideUpAnimation(id self, SEL) {
    Springboard* board = Springboard::current();
    UIView* lockScreen = board ? board->lockScreenView() : nullptr;
    UIView* container = ivarView(self, "_cameraContainerView");
    if (!lockScreen || !container) return;
    container->setFrame(lockScreen->bounds());
    lockScreen->insertSubview(container, 0); // behind the pages and the foreground
    Ref<UIView> preview(ivarView(self, "_cameraPreviewView"));
    if (!preview) {
        preview = make<UIView>(container->bounds());
        preview->setBackgroundColor(UIColor::blackColor());
        setIvar(self, "_cameraPreviewView", preview);
    }
    container->addSubview(preview);
}

void activateCamera(id self, SEL) {
    if (Springboard* board = Springboard::current()) board->cameraPage().setCameraRunning(true);
    if (UIView* preview = ivarView(self, "_cameraPreviewView")) showViewfinder(preview);
}

void didActivate(id, SEL) {
    Springboard* board = Springboard::current();
    if (!board) return;
    board->cameraPage().setActive(true);
    if (board->cameraPage().isActive()) board->mutableBacklight().stopIdleCountdown();
}

bool handleMenuButtonTap(id, SEL) {
    Springboard* board = Springboard::current();
    if (!board || !board->cameraPage().close()) return false;
    board->restartIdleCountdown(); // back on the lock screen, which dims when left alone
    return true;
}

void removeCameraPreviewViews(id self, SEL) {
    rt::send(ivarView(self, "_cameraPreviewView"), &UIView::removeFromSuperview);
    setIvar(self, "_cameraPreviewView", nullptr);
}

} // namespace

void setUpCameraController(id controller) {
    Ref<UIView> container = make<UIView>(UIScreen::mainScreen()->bounds());
    container->setBackgroundColor(UIColor::blackColor());
    setIvar(controller, "_cameraContainerView", container);
}

void addCameraControllerMethods(Class cls) {
    addHostMethod(cls, "prepareForSlideUpAnimation", rt::imp(prepareForSlideUpAnimation), "v@:");
    addHostMethod(cls, "activateCamera", rt::imp(activateCamera), "v@:");
    addHostMethod(cls, "_didActivate", rt::imp(didActivate), "v@:");
    addHostMethod(cls, "handleMenuButtonTap", rt::imp(handleMenuButtonTap), "B@:");
    addHostMethod(cls, "_removeCameraPreviewViews", rt::imp(removeCameraPreviewViews), "v@:");
}

} // namespace springboard
