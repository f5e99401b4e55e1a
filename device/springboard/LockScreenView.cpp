#include "device/springboard/LockScreenView.h"

#include "device/springboard/HostClasses.h"
#include "device/springboard/HostMethods.h"
#include "device/springboard/Springboard.h"
#include "platform/foundation/UtcTime.h"

#include <ctime>

namespace springboard {

namespace {

// Parts that no instance variable holds are found by tag.
enum Tag : std::int64_t {
    kPasscodePage = 0x5B01,
    kLockPage,
    kPasscodeLabel,
    kTimeLabel,
    kDateLabel,
    kSlideLabel,
    kMusicTitle,
    // Has to stay last: the three buttons use this value plus 0, 1 and 2, so a tag added after it
    // would collide.
    kMusicButton, // and the two after it
};
constexpr std::int64_t kPages = 2;

// The cast is unchecked. It holds because these methods are installed on a subclass of UIView.
UIView* viewOf(id self) {
    return static_cast<UIView*>(self);
}

Ref<UILabel> makeLabel(std::int64_t tag, double size, const std::string& text) {
    Ref<UILabel> label = make<UILabel>();
    label->setTag(tag);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(text);
    return label;
}

// The name must be listed for the object's class in the host class table, or there is no variable
// to set.
void setIvar(id object, const char* name, id value) {
    object_setIvar(object, class_getInstanceVariable(object_getClass(object), name), value);
}

void setFrameOfTag(UIView* root, std::int64_t tag, CGRect frame) {
    if (UIView* v = root->viewWithTag(tag)) v->setFrame(frame);
}

// Gives every part its frame from the view's bounds; the page shown stays.
void layOutParts(UIView* view) {
    id self = view;
    const double W = view->bounds().size.width, H = view->bounds().size.height;
    const CGRect full = CGRectMake(0, 0, W, H);

    Springboard* board = Springboard::current();
    placeLockScreenContent(view, board ? board->cameraPage().lift() : 0);
    if (UIScrollView* pages = lockScreenPageView(self)) {
        const std::int64_t page = pages->currentPage();
        pages->setContentSize(CGSizeMake(W * kPages, H));
        pages->setContentOffset(CGPointMake(W * static_cast<double>(page), 0));
        setFrameOfTag(pages, kPasscodePage, full);
        setFrameOfTag(pages, kLockPage, CGRectMake(W, 0, W, H));
        setFrameOfTag(pages, kPasscodeLabel, CGRectMake(0, 0.15 * H, W, 30));
        setFrameOfTag(pages, kTimeLabel, CGRectMake(0, 0.08 * H, W, 0.14 * H));
        setFrameOfTag(pages, kDateLabel, CGRectMake(0, 0.22 * H, W, 0.05 * H));
        setFrameOfTag(pages, kSlideLabel, CGRectMake(0, 0.86 * H, W, 0.06 * H));
        if (auto* time = cast<UILabel>(pages->viewWithTag(kTimeLabel)))
            time->setText(foundation::clockText("%H:%M"));
        if (auto* date = cast<UILabel>(pages->viewWithTag(kDateLabel)))
            date->setText(foundation::clockText("%A, %d %B"));
    }
    rt::send(Ref<UIView>(lockScreenPart(self, "_cameraGrabberView")), &UIView::setFrame,
             CGRectMake(W - 38, H - 38, 30, 30));

    UIView* foreground = lockScreenPart(self, "_foregroundView");
    if (!foreground) return;
    rt::send(Ref<UIView>(lockScreenPart(self, "_foregroundLockView")), &UIView::setFrame, full);
    UIView* media = lockScreenPart(self, "_mediaControlsContainerView");
    if (media) {
        media->setFrame(full);
        setFrameOfTag(media, kMusicTitle, CGRectMake(0, 0.3 * H, W, 24));
        for (int i = 0; i < 3; ++i)
            setFrameOfTag(media, kMusicButton + i,
                          CGRectMake(W * (0.2 + 0.2 * i), 0.3 * H + 30, W * 0.2, 40));
    }
    const bool musicShown = media && !media->isHidden();
    std::size_t index = 0;
    for (const Ref<UIView>& sub : foreground->subviews())
        if (sub->isKindOfClass(objc_getClass(kNotificationCellClass)))
            sub->setFrame(notificationCellFrame(foreground->bounds(), index++, musicShown));
}

// ---- Methods ----

void layoutSubviews(id self, SEL) {
    layOutParts(viewOf(self));
}

void setCurrentPage(id self, SEL, std::int64_t page) {
    rt::send(Ref<UIScrollView>(lockScreenPageView(self)), &UIScrollView::scrollToPage, page);
}

// The grabber is asked first while it is on screen at rest: on the lock page, camera page down.
bool grabberIsHitFirst(UIView* view) {
    Springboard* board = Springboard::current();
    UIScrollView* pages = lockScreenPageView(view);
    // The view's own hidden, interaction and alpha tests are repeated here because asking the
    // grabber directly skips the toolkit's hit test, which makes them.
    return board && board->cameraPage().isDown() && pages && pages->currentPage() == 1 &&
           !view->isHidden() && view->isUserInteractionEnabled() && view->alpha() >= 0.01;
}

// The foreground view lies above the page view that holds the grabber, so the normal search from
// the front would reach the foreground first. A miss on the grabber falls through to that search.
Ref<NSObject> hitTest(id self, SEL cmd, CGPoint point, id event) {
    UIView* view = viewOf(self);
    UIView* grabber = lockScreenPart(self, "_cameraGrabberView");
    if (grabber && grabberIsHitFirst(view))
        if (Ref<UIView> hit =
                grabber->hitTest(grabber->convertPointFromView(point, view), cast<UIEvent>(event)))
            return hit;
    // The toolkit's hit test, as the superclass answers it.
    using HitTest = Ref<NSObject> (*)(id, SEL, CGPoint, id);
    // Starts from the named class and not from the object's class. For an object of a further
    // subclass, the latter would find this very method again and recurse without end.
    Method super =
        class_getInstanceMethod(class_getSuperclass(objc_getClass(kLockScreenViewClass)), cmd);
    return reinterpret_cast<HitTest>(method_getImplementation(super))(self, cmd, point, event);
}

// The rectangle is in the view's coordinates; the wallpaper covers the screen.
Ref<NSObject> averageWallpaperColorForFrame(id self, SEL, CGRect rect) {
    Springboard* board = Springboard::current();
    if (!board) return nullptr;
    UIView* view = viewOf(self);
    CGRect onScreen = view->convertRectToView(rect, nullptr);
    // Converting to a null view gives window coordinates; adding the window's origin gives screen
    // coordinates. In a window at (0, 20), the point (10, 30) becomes (10, 50).
    if (UIWindow* window = view->window())
        onScreen = CGRectOffset(onScreen, window->frame().origin.x, window->frame().origin.y);
    // Tests the rectangle as it was passed in, so any empty input reaches the sampler as
    // CGRectZero, whatever its origin was.
    if (CGRectIsEmpty(rect)) onScreen = CGRectZero;
    const render::Rgba c = board->wallpaperSampler().averageColour(onScreen);
    return UIColor::colorWithRed(c.r, c.g, c.b, c.a);
}

} // namespace

// Call once per view, after registerHostClasses(), since making the grabber throws without its
// class. The view should have its bounds by then, because the first frames are worked out from
// them.
void buildLockScreenView(UIView* view) {
    Ref<UIScrollView> pages = make<UIScrollView>();
    pages->setPagingEnabled(true);
    Ref<UIView> passcode = make<UIView>();
    passcode->setTag(kPasscodePage);
    passcode->addSubview(makeLabel(kPasscodeLabel, 20, "Enter Passcode"));
    Ref<UIView> lockPage = make<UIView>();
    lockPage->setTag(kLockPage);
    lockPage->addSubview(makeLabel(kTimeLabel, 60, ""));
    lockPage->addSubview(makeLabel(kDateLabel, 17, ""));
    lockPage->addSubview(makeLabel(kSlideLabel, 22, "slide to unlock"));
    Ref<UIView> grabber = makeHostObjectAs<UIView>(kCameraGrabberViewClass);
    grabber->initWithFrame(CGRectZero);
    grabber->setBackgroundColor(UIColor::colorWithWhite(1, 0.35));
    lockPage->addSubview(grabber);
    pages->addSubview(passcode);
    pages->addSubview(lockPage);

    Ref<UIView> foreground = make<UIView>();
    Ref<UIView> foregroundLock = make<UIView>();
    Ref<UIView> media = make<UIView>();
    // Starts hidden, so the first layout places notification cells without the extra room for
    // music.
    media->setHidden(true);
    media->addSubview(makeLabel(kMusicTitle, 15, "Now Playing"));
    const char* titles[] = {"\u25C0\u25C0", "\u25B6", "\u25B6\u25B6"};
    for (int i = 0; i < 3; ++i) {
        Ref<UIButton> button = make<UIButton>(CGRectZero);
        button->setTag(kMusicButton + i);
        button->setTitle(titles[i], UIControlStateNormal);
        media->addSubview(button);
    }
    foreground->addSubview(foregroundLock);
    foreground->addSubview(media);

    view->addSubview(pages);
    // Added after the page view so that it is drawn in front of it.
    view->addSubview(foreground);
    // These have to be set before layOutParts, which looks the parts up through them.
    setIvar(view, "_scrollView", pages);
    setIvar(view, "_foregroundView", foreground);
    setIvar(view, "_foregroundLockView", foregroundLock);
    setIvar(view, "_mediaControlsContainerView", media);
    setIvar(view, "_cameraGrabberView", grabber);
    // The parts get their frames now, so the view is whole before its first layout pass; the page
    // view starts on the lock screen's page.
    layOutParts(view);
    // Comes after the layout because the page's offset depends on the page view's width, which is
    // zero until then.
    pages->scrollToPage(1);
}

void placeLockScreenContent(UIView* lockScreenView, double lift) {
    if (!lockScreenView) return;
    const CGSize size = lockScreenView->bounds().size;
    // Only the origin moves: a lift of 100 puts the top at -100 and leaves the size alone, so
    // nothing inside has to be laid out again.
    const CGRect raised = CGRectMake(0, -lift, size.width, size.height);
    rt::send(lockScreenPageView(lockScreenView), &UIView::setFrame, raised);
    rt::send(lockScreenPart(lockScreenView, "_foregroundView"), &UIView::setFrame, raised);
}

UIView* lockScreenPart(id lockScreenView, const char* ivar) {
    return cast<UIView>(rt::ivarNamed(lockScreenView, ivar));
}

UIScrollView* lockScreenPageView(id lockScreenView) {
    return cast<UIScrollView>(rt::ivarNamed(lockScreenView, "_scrollView"));
}

// Cells are 64 points high at a pitch of 72, which leaves gaps of 8. With a height of 568 and no
// music, cell 0 starts at 170.4 and cell 1 at 242.4. The 80 points for music clear the buttons,
// which end 70 points below the same line.
CGRect notificationCellFrame(CGRect foregroundBounds, std::size_t index, bool musicShown) {
    const double W = foregroundBounds.size.width, H = foregroundBounds.size.height;
    const double top = 0.3 * H + (musicShown ? 80 : 0);
    return CGRectMake(8, top + static_cast<double>(index) * 72, W - 16, 64);
}

// Each encoding lists the result, self, the selector and then the arguments, and must agree with
// its C++ function: in "v@:q" the q is the 64-bit page number.
void addLockScreenViewMethods(Class cls) {
    addHostMethod(cls, "layoutSubviews", rt::imp(layoutSubviews), "v@:");
    addHostMethod(cls, "_setCurrentPage:", rt::imp(setCurrentPage), "v@:q");
    addHostMethod(cls, "hitTest:withEvent:", rt::imp(hitTest), "@@:{CGPoint=dd}@");
    addHostMethod(cls, "_averageWallpaperColorForFrame:", rt::imp(averageWallpaperColorForFrame),
                  "@@:{CGRect={CGPoint=dd}{CGSize=dd}}");
}

} // namespace springboard
