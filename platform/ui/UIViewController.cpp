/*
 * Loads a controller's view on first use and links controllers that present one another. The
 * public load and appearance methods only send a message; the entries registered through
 * UIViewControllerDispatch receive it and call the matching native function. A run-time subclass
 * can therefore replace a step by selector, and a C++ subclass by overriding the native function.
 * Presenting keeps a strong link downwards and a weak one back, and both are set and cleared
 * together.
 */
#include "platform/ui/UIViewController.h"

#include "platform/ui/NativeClass.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include "platform/foundation/SystemLog.h"

struct UIViewControllerDispatch {
    static UIViewController* controller(id self) { return static_cast<UIViewController*>(self); }
    static void loadView(id self, SEL) { controller(self)->nativeLoadView(); }
    // Unlike its neighbours this runs view() itself, so a "view" message also triggers the first
    // load. The Ref holds the view for the caller.
    static Ref<NSObject> view(id self, SEL) { return Ref<NSObject>(controller(self)->view()); }
    static void viewDidLoad(id self, SEL) { controller(self)->nativeViewDidLoad(); }
    static void viewWillAppear(id self, SEL, bool a) { controller(self)->nativeViewWillAppear(a); }
    static void viewDidAppear(id self, SEL, bool a) { controller(self)->nativeViewDidAppear(a); }
    static void viewWillDisappear(id self, SEL, bool a) {
        controller(self)->nativeViewWillDisappear(a);
    }
    static void viewDidDisappear(id self, SEL, bool a) {
        controller(self)->nativeViewDidDisappear(a);
    }

    static void addMethods(Class cls) {
        using ui::detail::addNativeMethod;
        addNativeMethod(cls, "loadView", rt::imp(loadView), "v@:");
        addNativeMethod(cls, "view", rt::imp(view), "@@:");
        addNativeMethod(cls, "viewDidLoad", rt::imp(viewDidLoad), "v@:");
        addNativeMethod(cls, "viewWillAppear:", rt::imp(viewWillAppear), "v@:B");
        addNativeMethod(cls, "viewDidAppear:", rt::imp(viewDidAppear), "v@:B");
        addNativeMethod(cls, "viewWillDisappear:", rt::imp(viewWillDisappear), "v@:B");
        addNativeMethod(cls, "viewDidDisappear:", rt::imp(viewDidDisappear), "v@:B");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(UIViewController, NSObject, UIViewControllerDispatch::addMethods)

UIViewController::~UIViewController() = default;

UIView* UIViewController::view() {
    if (view_ || loading_) return view_.get(); // asked again from inside loadView: as it stands
    // A loadView or viewDidLoad override may release the last outside reference to this
    // controller; its members are still used afterwards.
    Ref<UIViewController> keep(this);
    loading_ = true;
    try {
        loadView();
    } catch (...) {
        // With the flag left set, later calls would return null at the first check and never try
        // to load again.
        loading_ = false;
        throw;
    }
    loading_ = false;
    if (!view_) {
        foundation::SystemLog::shared().write(rt::receiverName(this) +
                                              " loadView set no view; a plain view is used");
        // Called directly instead of sending loadView again, which would only run the same
        // override a second time.
        nativeLoadView();
    }
    // Sent once view_ is set, so a viewDidLoad that asks for view() gets it at once and starts no
    // second load.
    viewDidLoad();
    return view_.get();
}

void UIViewController::nativeLoadView() {
    view_ = make<UIView>(UIScreen::mainScreen()->bounds());
}

void UIViewController::loadView() {
    msgSend(this, "loadView");
}
void UIViewController::viewDidLoad() {
    msgSend(this, "viewDidLoad");
}
void UIViewController::viewWillAppear(bool animated) {
    msgSend(this, "viewWillAppear:", animated);
}
void UIViewController::viewDidAppear(bool animated) {
    msgSend(this, "viewDidAppear:", animated);
}
void UIViewController::viewWillDisappear(bool animated) {
    msgSend(this, "viewWillDisappear:", animated);
}
void UIViewController::viewDidDisappear(bool animated) {
    msgSend(this, "viewDidDisappear:", animated);
}

UIViewController* UIViewController::presentingViewController() const {
    // presenting_ is stored as a weak NSObject, hence the cast back. The result is null when
    // nothing presents this controller.
    return dynamic_cast<UIViewController*>(presenting_.get());
}

void UIViewController::presentViewController(UIViewController* controller, bool,
                                             NSBlock* completion) {
    if (!controller || controller == this) return;
    if (presented_) {
        foundation::SystemLog::shared().write(
            "Warning: Attempt to present " + rt::receiverName(controller) + " on " +
            rt::receiverName(this) + " which is already presenting " +
            rt::receiverName(presented_.get()));
        return;
    }
    // Both links are made before controller->view() below, so code run by that load can already
    // find its presenter.
    presented_ = controller;
    controller->presenting_ = this;
    presentedViewAdded_ = false;
    // Tests view_ and not view(), so presenting never loads the presenter's own view. With no view
    // in a window, only the links are recorded.
    if (UIWindow* window = view_ ? view_->window() : nullptr) {
        if (UIView* shown = controller->view()) {
            shown->setFrame(window->bounds());
            window->addSubview(shown);
            presentedViewAdded_ = true;
        }
    }
    if (completion) completion->invoke();
}

void UIViewController::dismissViewControllerAnimated(bool animated, NSBlock* completion) {
    if (!presented_) {
        // If A presents B and B presents nothing, dismissing B comes here and A removes it. If B
        // presents C, the same call on B removes C and leaves B in place.
        if (UIViewController* presenter = presentingViewController())
            presenter->dismissViewControllerAnimated(animated, completion);
        return;
    }
    // Holds the dismissed controller until the end, since presented_ may have been its last owner.
    // The links are cleared before the completion runs, so the completion can present again.
    Ref<UIViewController> gone = std::move(presented_);
    presented_ = nullptr;
    gone->presenting_ = nullptr;
    // Only a view that presenting put into the window is taken out, and viewIfLoaded avoids
    // loading one just to remove it.
    if (presentedViewAdded_)
        if (UIView* shown = gone->viewIfLoaded()) shown->removeFromSuperview();
    presentedViewAdded_ = false;
    if (completion) completion->invoke();
}
