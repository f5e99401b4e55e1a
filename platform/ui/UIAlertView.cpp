/*
 * Shows alerts in one window shared by all of them, above a dimming view, and tells a delegate how
 * each one was closed. The button titles and the cancel index are the source: the button views are
 * rebuilt from them at each change, and a view's tag is its index in the titles. Changes to text,
 * buttons or fields only mark the view for layout, which stacks the content and sets the alert's
 * height. show() enters the alert in the process-wide list of visible alerts and puts it in the
 * window. A touch, clickButtonAtIndex and dismissWithClickedButtonIndex all end in dismiss(),
 * which undoes this before the delegate is called.
 */
#include "platform/ui/UIAlertView.h"

#include "platform/ui/DelegateCall.h"
#include "platform/ui/NativeClass.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cmath>

// The stand-in buttons of an alert are ordinary buttons whose touch-up-inside is this method, so
// a touch delivered to an alert view through a window clicks the button as the device's
// clickButtonAtIndex does.
struct UIAlertViewDispatch {
    static void clickedButton(id self, SEL, id sender) {
        // A sender that is not a button is ignored, since only a button's tag is known to hold an
        // index.
        auto* button = dynamic_cast<UIButton*>(sender);
        if (button) static_cast<UIAlertView*>(self)->clickButtonAtIndex(button->tag());
    }
    static void addMethods(Class cls) {
        ui::detail::addNativeMethod(cls, "_clickedButton:", rt::imp(clickedButton), "v@:@");
    }
};

UI_DEFINE_CLASS_WITH_METHODS(UIAlertView, UIView, UIAlertViewDispatch::addMethods)

namespace {

// The phone's alert metrics, in points.
constexpr double kWidth = 270;
// Text and fields are inset on both sides, which leaves 270 - 2 * 16 = 238 points; buttons run the
// full width.
constexpr double kInset = 16;
constexpr double kButtonHeight = 44;
constexpr double kFieldHeight = 29;
constexpr double kMessageLineHeight = 18;
// At 18 points a line, the message takes at most 288 points.
constexpr std::int64_t kMostMessageLines = 16;

// In the order shown. The strong references keep an alert alive while it is on screen, even when
// its caller has let go of it.
std::vector<Ref<UIAlertView>>& visibleList() {
    static auto* list = new std::vector<Ref<UIAlertView>>; // for the life of the process
    return *list;
}

// How much the dimming view darkens what lies behind an alert.
constexpr double kDimmingAlpha = 0.4;

// Null until the first alert is shown, and so is alertWindow().
Ref<UIWindow>& alertWindowSlot() {
    static auto* slot = new Ref<UIWindow>; // for the life of the process, made on first use
    return *slot;
}

// The alert window, made when the first alert shows, sized to the screen with its dimming view.
UIWindow* preparedAlertWindow() {
    Ref<UIWindow>& window = alertWindowSlot();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    if (!window) {
        window = make<UIWindow>(screen);
        window->setWindowLevel(UIWindowLevelAlert);
        Ref<UIView> dimming = make<UIView>(screen);
        dimming->setBackgroundColor(UIColor::colorWithWhite(0, kDimmingAlpha).get());
        window->addSubview(dimming);
    }
    // Both frames are set at every show, so a window made earlier follows the screen's present
    // size. The dimming view is the front of the list because it was added first and dismissing
    // removes only alerts.
    window->setFrame(screen);
    window->subviews().front()->setFrame(CGRectMake(0, 0, screen.size.width, screen.size.height));
    return window.get();
}

} // namespace

UIWindow* UIAlertView::alertWindow() {
    return alertWindowSlot().get();
}

UIAlertView::UIAlertView() : titleLabel_(make<UILabel>()), messageLabel_(make<UILabel>()) {
    setBackgroundColor(UIColor::colorWithWhite(0.97, 1).get());
    layer()->setCornerRadius(7);
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17).get());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    // Zero means no limit on lines; the message label below is limited.
    titleLabel_->setNumberOfLines(0);
    messageLabel_->setNumberOfLines(kMostMessageLines);
    messageLabel_->setFont(UIFont::systemFontOfSize(13).get());
    messageLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
    setFrame(CGRectMake(0, 0, kWidth, kButtonHeight));
}

UIAlertView::UIAlertView(foundation::StringArg title, foundation::StringArg message, id delegate,
                         foundation::StringArg cancelButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : UIAlertView() {
    initWithTitle(title, message, delegate, cancelButtonTitle, otherButtonTitles);
}

UIAlertView::~UIAlertView() = default;

// Fixes the button indices: a cancel button takes 0 and the others follow. Empty titles are left
// out without leaving a gap: cancel "No" with "Yes", "" and "Later" gives No 0, Yes 1, Later 2.
// With an empty cancel title the others start at 0 and the cancel index is -1.
UIAlertView* UIAlertView::initWithTitle(foundation::StringArg title, foundation::StringArg message,
                                        id delegate, foundation::StringArg cancelButtonTitle,
                                        const std::vector<std::string>& otherButtonTitles) {
    setTitle(title);
    setMessage(message);
    delegate_ = delegate;
    buttonTitles_.clear();
    cancelIndex_ = -1;
    if (!cancelButtonTitle.view.empty()) {
        buttonTitles_.emplace_back(cancelButtonTitle.view);
        cancelIndex_ = 0;
    }
    for (const std::string& other : otherButtonTitles)
        if (!other.empty()) buttonTitles_.push_back(other);
    rebuildButtonViews();
    return this;
}

void UIAlertView::setTitle(foundation::StringArg title) {
    title_ = std::string(title.view);
    titleLabel_->setText(title_);
    setNeedsLayout();
}

void UIAlertView::setMessage(foundation::StringArg message) {
    message_ = std::string(message.view);
    messageLabel_->setText(message_);
    setNeedsLayout();
}

// ---- Buttons ----

std::int64_t UIAlertView::addButtonWithTitle(foundation::StringArg title) {
    // Appending keeps earlier indices and the cancel index valid. Unlike in initWithTitle, an
    // empty title still makes a button here.
    buttonTitles_.emplace_back(title.view);
    rebuildButtonViews();
    return numberOfButtons() - 1;
}

std::string UIAlertView::buttonTitleAtIndex(std::int64_t index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttonTitles_[static_cast<std::size_t>(index)];
}

void UIAlertView::setCancelButtonIndex(std::int64_t index) {
    // An index with no button means no cancel button, so the buttons must be added before one of
    // them is named. The rebuild is needed because the bold font is chosen there.
    cancelIndex_ = index >= 0 && index < numberOfButtons() ? index : -1;
    rebuildButtonViews();
}

std::int64_t UIAlertView::firstOtherButtonIndex() const {
    // With three buttons, cancel index 0 gives 1 and cancel index 2 gives 0; a lone cancel button
    // gives -1.
    for (std::int64_t i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

UIButton* UIAlertView::buttonViewAtIndex(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(buttonViews_.size())) return nullptr;
    return buttonViews_[static_cast<std::size_t>(index)].get();
}

void UIAlertView::rebuildButtonViews() {
    // The old views must leave the alert first, or they would stay on screen beneath the new ones.
    for (const Ref<UIButton>& b : buttonViews_)
        b->removeFromSuperview();
    buttonViews_.clear();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        Ref<UIButton> b = UIButton::buttonWithType(UIButtonTypeSystem);
        b->setTitle(buttonTitles_[i], UIControlStateNormal);
        const bool cancel = static_cast<std::int64_t>(i) == cancelIndex_;
        b->titleLabel()->setFont(cancel ? UIFont::boldSystemFontOfSize(17).get()
                                        : UIFont::systemFontOfSize(17).get());
        // This ties a touch to its title: _clickedButton: reads the tag back as the index.
        b->setTag(static_cast<std::int64_t>(i));
        b->addTarget(this, rt::sel("_clickedButton:"), UIControlEventTouchUpInside);
        addSubview(b);
        buttonViews_.push_back(b);
    }
    setNeedsLayout();
}

// ---- Text input ----

void UIAlertView::setAlertViewStyle(std::int64_t style) {
    if (style < UIAlertViewStyleDefault || style > UIAlertViewStyleLoginAndPasswordInput) return;
    // Setting the same style again keeps the fields and what was typed in them; another style
    // replaces them with empty ones.
    if (style == style_) return;
    style_ = static_cast<UIAlertViewStyle>(style);
    for (const Ref<UITextField>& f : fields_)
        f->removeFromSuperview();
    fields_.clear();
    const std::size_t count = style_ == UIAlertViewStyleDefault                 ? 0
                              : style_ == UIAlertViewStyleLoginAndPasswordInput ? 2
                                                                                : 1;
    for (std::size_t i = 0; i < count; ++i) {
        Ref<UITextField> f = make<UITextField>();
        f->setBorderStyle(UITextBorderStyleLine);
        f->setBackgroundColor(UIColor::whiteColor().get());
        f->setFont(UIFont::systemFontOfSize(13).get());
        // The secure field is the only one (secure input) or the second (login and password).
        f->setSecureTextEntry(style_ == UIAlertViewStyleSecureTextInput || i == 1);
        if (style_ == UIAlertViewStyleLoginAndPasswordInput)
            f->setPlaceholder(i == 0 ? "Login" : "Password");
        addSubview(f);
        fields_.push_back(f);
    }
    setNeedsLayout();
}

UITextField* UIAlertView::textFieldAtIndex(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(fields_.size())) return nullptr;
    return fields_[static_cast<std::size_t>(index)].get();
}

// ---- Layout ----

void UIAlertView::nativeLayoutSubviews() {
    // y runs down the alert and ends as its height. With a one-line title, a one-line message and
    // two buttons it goes 20, 46, 68, 82 (the gap above the buttons), then 126.
    double y = 20;
    const double inner = kWidth - 2 * kInset;
    titleLabel_->setHidden(title_.empty());
    // A long title or message wraps onto as many lines as it needs, measured in its own font.
    if (!title_.empty()) {
        const double lines = double(titleLabel_->linesForSize(inner, 0).size());
        titleLabel_->setFrame(CGRectMake(kInset, y, inner, 22 * lines));
        y += 22 * lines + 4;
    }
    messageLabel_->setHidden(message_.empty());
    if (!message_.empty()) {
        // At most kMostMessageLines, so that the alert stays on the screen; the last ends in an
        // ellipsis when the message is longer.
        const double lines = double(messageLabel_->linesForSize(inner, 0).size());
        messageLabel_->setFrame(CGRectMake(kInset, y, inner, lines * kMessageLineHeight));
        y += lines * kMessageLineHeight + 4;
    }
    for (const Ref<UITextField>& f : fields_) {
        // A field starts 4 points below y and y advances by 35, so two fields are 6 points apart.
        f->setFrame(CGRectMake(kInset, y + 4, inner, kFieldHeight));
        f->layoutIfNeeded();
        y += kFieldHeight + 6;
    }
    y += 14;
    // Two buttons sit side by side, the cancel button on the left; otherwise they are stacked in
    // order with the cancel button at the bottom.
    const std::size_t n = buttonViews_.size();
    if (n == 2) {
        // Without a cancel button the first one goes left. Only the frames trade places; tags and
        // indices stay.
        const std::size_t left = cancelIndex_ == 1 ? 1 : 0;
        buttonViews_[left]->setFrame(CGRectMake(0, y, kWidth / 2, kButtonHeight));
        buttonViews_[1 - left]->setFrame(CGRectMake(kWidth / 2, y, kWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            // Left for after the loop: three buttons with cancel index 0 appear as 1, 2, 0.
            if (static_cast<std::int64_t>(i) == cancelIndex_) continue;
            buttonViews_[i]->setFrame(CGRectMake(0, y, kWidth, kButtonHeight));
            y += kButtonHeight;
        }
        if (cancelIndex_ >= 0 && static_cast<std::size_t>(cancelIndex_) < n) {
            buttonViews_[static_cast<std::size_t>(cancelIndex_)]->setFrame(
                CGRectMake(0, y, kWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    for (const Ref<UIButton>& b : buttonViews_)
        b->layoutIfNeeded();
    // The alert keeps its centre and takes the height of its content.
    const CGPoint c = center();
    CGRect b = bounds();
    // Written only when the size differs, so laying out the same content again changes nothing and
    // layouts can settle.
    if (b.size.width != kWidth || b.size.height != y) {
        b.size = CGSizeMake(kWidth, y);
        setBounds(b);
        setCenter(c);
    }
}

// ---- On screen ----

void UIAlertView::show() {
    if (isVisible()) return;
    // Entered first, so that the list already owns the alert; a second show() while it is visible
    // does nothing.
    visibleList().emplace_back(this);
    UIWindow* window = preparedAlertWindow();
    window->addSubview(this);
    window->setHidden(false);
    setNeedsLayout();
    // Laid out at once so that the height is known on return. Layout keeps the centre, so an alert
    // whose content changes later stays in the middle of the screen.
    layoutIfNeeded();
    const CGRect screen = UIScreen::mainScreen()->bounds();
    setCenter(CGPointMake(screen.size.width / 2, screen.size.height / 2));
    // Comes last because a field can take the keyboard only once it is in a window.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

bool UIAlertView::isVisible() const {
    // Being visible means being in the list, so an alert covered by a later one counts too.
    const auto& list = visibleList();
    return std::find(list.begin(), list.end(), Ref<UIAlertView>(const_cast<UIAlertView*>(this))) !=
           list.end();
}

std::vector<Ref<UIAlertView>> UIAlertView::visibleAlerts() {
    // A copy, so a caller can dismiss alerts while going through it.
    return visibleList();
}

void UIAlertView::dismissWithClickedButtonIndex(std::int64_t index, bool) {
    // The index goes to the delegate as given, without a range check, and no click is reported.
    if (isVisible()) dismiss(index, false);
}

bool UIAlertView::clickButtonAtIndex(std::int64_t index) {
    // An alert already dismissed refuses the click, so one showing reports at most one.
    if (!isVisible() || index < 0 || index >= numberOfButtons()) return false;
    dismiss(index, true);
    return true;
}

void UIAlertView::dismiss(std::int64_t index, bool clicked) {
    // The list may hold the last reference; without this one, the erase below could destroy the
    // alert in the middle of the method. Callers must have checked isVisible(), since erase needs
    // an entry that was found.
    Ref<UIAlertView> keep(this);
    auto& list = visibleList();
    list.erase(std::find(list.begin(), list.end(), keep));
    removeFromSuperview();
    // The window stays up while other alerts are still in it.
    if (list.empty()) alertWindowSlot()->setHidden(true);
    for (const Ref<UITextField>& f : fields_)
        f->resignFirstResponder();
    // The delegate hears of the click first, then of the dismissal. By then the alert has left the
    // list, so a delegate that dismisses it again from here causes no second round of messages.
    if (clicked) {
        static SEL click = rt::sel("alertView:clickedButtonAtIndex:");
        if (Ref<NSObject> delegate = delegate_.lock();
            ui::canSend(delegate, click, "v@:@q", ui::Need::Required, "UIAlertView"))
            msgSend(delegate, click, this, index);
    }
    sendDismissal("alertView:willDismissWithButtonIndex:", index);
    sendDismissal("alertView:didDismissWithButtonIndex:", index);
}

void UIAlertView::sendDismissal(const char* selector, std::int64_t index) {
    const SEL s = rt::sel(selector);
    // Locked afresh for each message, because an earlier one may have released the delegate; the
    // reference then keeps it alive during the call. The "q" in the encoding matches the 64-bit
    // index.
    if (Ref<NSObject> delegate = delegate_.lock();
        ui::canSend(delegate, s, "v@:@q", ui::Need::Optional, "UIAlertView"))
        msgSend(delegate, s, this, index);
}

std::string UIAlertView::descriptionDetails() const {
    return "; title = '" + title_ + "'";
}
