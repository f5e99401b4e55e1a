// An alert: a title, a message, up to two text fields and a column of buttons, shown above
// everything else until the user picks a button.
//
// Buttons are numbered in the order they were added: the cancel button, when one is given, is
// button 0 and the other titles follow in order; `addButtonWithTitle` appends. The style decides
// the text fields: plain (2) and secure (1) input have one, login-and-password (3) has two, the
// default style (0) none.
//
// `show()` puts the alert on screen: it joins the process-wide list of visible alerts, topmost
// last, which holds it strongly while it is shown, and becomes a subview of the alert window, a
// window above the normal ones (UIWindow.h) that is visible while any alert is: a dimming view over
// the whole screen, then the alerts, each laid out in the middle of the screen with its labels,
// fields and buttons. Drawn and hit-tested as every other window, it takes every new touch while
// it is shown; a touch on a button is `clickButtonAtIndex`. That takes the alert off screen and
// then sends the delegate (weak), through the runtime, `alertView:clickedButtonAtIndex:`
// ("v@:@q"), then `alertView:willDismissWithButtonIndex:` and
// `alertView:didDismissWithButtonIndex:` ("v@:@q", each only when it responds). A delegate
// without the click method is reported once in the system log and skipped.
// `dismissWithClickedButtonIndex` is the code's own dismissal: the dismiss messages only.
#pragma once

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <cstdint>
#include <string>
#include <vector>

class UIWindow;

enum UIAlertViewStyle : std::int64_t {
    UIAlertViewStyleDefault = 0,
    UIAlertViewStyleSecureTextInput = 1,
    UIAlertViewStylePlainTextInput = 2,
    UIAlertViewStyleLoginAndPasswordInput = 3,
};

class UIAlertView : public UIView {
    RT_DECLARE_CLASS(UIAlertView)
public:
    UIAlertView();
    // initWithTitle:message:delegate:cancelButtonTitle:otherButtonTitles:. An empty cancel title
    // means no cancel button; empty other titles are skipped.
    UIAlertView(foundation::StringArg title, foundation::StringArg message, id delegate,
                foundation::StringArg cancelButtonTitle,
                const std::vector<std::string>& otherButtonTitles);
    ~UIAlertView() override;

    // The same for an alert made by class_createInstance; answers the alert itself.
    UIAlertView* initWithTitle(foundation::StringArg title, foundation::StringArg message,
                               id delegate, foundation::StringArg cancelButtonTitle,
                               const std::vector<std::string>& otherButtonTitles);

    [[nodiscard]] std::string title() const { return title_; }
    void setTitle(foundation::StringArg title);
    [[nodiscard]] std::string message() const { return message_; }
    void setMessage(foundation::StringArg message);
    [[nodiscard]] id delegate() const { return delegate_.get(); }
    void setDelegate(id delegate) { delegate_ = delegate; }

    // ---- Buttons ----
    // The new button's index.
    std::int64_t addButtonWithTitle(foundation::StringArg title);
    // Empty for an index outside the buttons.
    [[nodiscard]] std::string buttonTitleAtIndex(std::int64_t index) const;
    [[nodiscard]] std::int64_t numberOfButtons() const {
        return static_cast<std::int64_t>(buttonTitles_.size());
    }
    // -1 when there is no cancel button.
    [[nodiscard]] std::int64_t cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(std::int64_t index);
    // The first button that is not the cancel button, or -1.
    [[nodiscard]] std::int64_t firstOtherButtonIndex() const;

    // ---- Text input ----
    [[nodiscard]] UIAlertViewStyle alertViewStyle() const { return style_; }
    // 0 to 3 (see the header comment); other values are ignored.
    void setAlertViewStyle(std::int64_t style);
    // The field at the index, or null when the style has no such field.
    [[nodiscard]] UITextField* textFieldAtIndex(std::int64_t index) const;

    // ---- On screen ----
    // Shows the alert on top of those already shown; an alert already visible stays where it is.
    void show();
    [[nodiscard]] bool isVisible() const;
    // Takes the alert off screen without a click: the delegate gets the dismiss messages only.
    void dismissWithClickedButtonIndex(std::int64_t index, bool animated);
    // The visible alerts, topmost last.
    static std::vector<Ref<UIAlertView>> visibleAlerts();
    // The window the alerts are shown in, once an alert has been shown (else null); hidden while
    // no alert is.
    static UIWindow* alertWindow();

    // ---- The device ----
    // The user tapping button `index` of a visible alert (see the header comment). False, with
    // nothing done, when the alert is not visible or has no such button.
    bool clickButtonAtIndex(std::int64_t index);
    // The stand-in button view of a button (for the renderer and tests), or null.
    [[nodiscard]] UIButton* buttonViewAtIndex(std::int64_t index) const;

protected:
    void nativeLayoutSubviews() override;
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    friend struct UIAlertViewDispatch;

    void rebuildButtonViews();
    void dismiss(std::int64_t index, bool clicked);
    void sendDismissal(const char* selector, std::int64_t index);

    std::string title_;
    std::string message_;
    Weak<NSObject> delegate_;
    std::vector<std::string> buttonTitles_;
    std::int64_t cancelIndex_ = -1;
    UIAlertViewStyle style_ = UIAlertViewStyleDefault;
    std::vector<Ref<UITextField>> fields_;
    std::vector<Ref<UIButton>> buttonViews_;
    Ref<UILabel> titleLabel_;
    Ref<UILabel> messageLabel_;
};
