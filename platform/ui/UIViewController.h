// View controllers: an object that owns a view, loads it on first use, and presents other
// controllers.
//
// `view()` loads the view the first time it is asked for: it sends `loadView` through the runtime
// (the native loadView makes a plain view of the screen's bounds), then `viewDidLoad`. A loadView
// that sets no view is reported in the system log and given the plain view. The appearance
// messages are sent by whoever shows or hides the controller (the host), never automatically;
// `viewWillAppear(animated)` and the others send them through the runtime.
//
// Runtime-dispatched methods (overridable by run-time subclasses, hookable):
//   loadView "v@:", viewDidLoad "v@:",
//   viewWillAppear: / viewDidAppear: / viewWillDisappear: / viewDidDisappear: "v@:B".
//
// Presentation: `presentViewController` records the presented controller (observable through
// `presentedViewController()` / `presentingViewController()`), puts its view on top of the
// presenter's window when the presenter is in one, and calls the completion block at once.
// A controller that already presents one refuses a second (logged; the completion is not called).
#pragma once

#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <string>

class UIViewController : public NSObject {
    RT_DECLARE_CLASS(UIViewController)
public:
    UIViewController() = default;
    ~UIViewController() override;

    // The view, loaded on first access.
    UIView* view();
    [[nodiscard]] UIView* viewIfLoaded() const { return view_.get(); }
    [[nodiscard]] bool isViewLoaded() const { return view_ != nullptr; }
    void setView(UIView* view) { view_ = view; }

    // Send the messages named alike through the runtime.
    void loadView();
    void viewDidLoad();
    void viewWillAppear(bool animated);
    void viewDidAppear(bool animated);
    void viewWillDisappear(bool animated);
    void viewDidDisappear(bool animated);

    void presentViewController(UIViewController* controller, bool animated, NSBlock* completion);
    // Sent to the presenter, dismisses what it presents; sent to a presented controller, asks its
    // presenter. Nothing presented: nothing happens and the completion is not called.
    void dismissViewControllerAnimated(bool animated, NSBlock* completion);
    [[nodiscard]] UIViewController* presentedViewController() const { return presented_.get(); }
    [[nodiscard]] UIViewController* presentingViewController() const;

    [[nodiscard]] const std::string& title() const { return title_; }
    void setTitle(foundation::StringArg title) { title_ = std::string(title.view); }

protected:
    // The native behaviour of the runtime-dispatched methods.
    virtual void nativeLoadView();
    virtual void nativeViewDidLoad() {}
    virtual void nativeViewWillAppear(bool) {}
    virtual void nativeViewDidAppear(bool) {}
    virtual void nativeViewWillDisappear(bool) {}
    virtual void nativeViewDidDisappear(bool) {}

private:
    friend struct UIViewControllerDispatch;

    Ref<UIView> view_;
    Ref<UIViewController> presented_;
    Weak<NSObject> presenting_;
    bool presentedViewAdded_ = false; // the presented view was put into the window by us
    bool loading_ = false;
    std::string title_;
};
