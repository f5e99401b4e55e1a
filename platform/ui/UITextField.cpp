#include "platform/ui/UITextField.h"

#include "platform/ui/UITouch.h"

#include <algorithm>
#include <string_view>
#include <vector>

RT_DEFINE_CLASS(UITextField, UIControl)

namespace {
// Text is inset from the field's edges as on the phone.
constexpr double kTextInset = 7;

Weak<UITextField>& editingSlot() {
    static auto* slot = new Weak<UITextField>; // for the life of the process
    return *slot;
}

// Characters of UTF-8 text: bytes that do not continue a sequence.
std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx, so "é" (C3 A9) counts once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
} // namespace

UITextField::UITextField() : label_(make<UILabel>()), caret_(make<UIView>()) {
    setOpaque(false);
    addSubview(label_);
    caret_->setBackgroundColor(UIColor::colorWithRed(0.0, 0.48, 1.0, 1).get());
    caret_->setUserInteractionEnabled(false);
    caret_->setHidden(true);
    addSubview(caret_);
    updateLabel();
}

UITextField::UITextField(CGRect frame) : UITextField() {
    setFrame(frame);
    nativeLayoutSubviews();
}

UITextField::~UITextField() = default;

void UITextField::setText(foundation::StringArg text) {
    text_ = std::string(text.view);
    updateLabel();
}

void UITextField::setPlaceholder(foundation::StringArg placeholder) {
    placeholder_ = std::string(placeholder.view);
    updateLabel();
}

void UITextField::setFont(UIFont* font) {
    label_->setFont(font);
}

void UITextField::setTextColor(UIColor* color) {
    textColor_ = color ? Ref<UIColor>(color) : UIColor::blackColor();
    updateLabel();
}

void UITextField::setSecureTextEntry(bool secure) {
    secure_ = secure;
    updateLabel();
}

UITextField* UITextField::editingField() {
    return editingSlot().get();
}

bool UITextField::becomeFirstResponder() {
    if (isEditing()) return true;
    // Keeps the field alive while action handlers run, since one may drop the last outside
    // reference.
    Ref<UITextField> keep(this);
    // The old field resigns while the slot still names it, so its did-end event precedes this
    // field's did-begin.
    if (Ref<UITextField> previous = editingSlot().lock()) previous->resignFirstResponder();
    editingSlot() = this;
    caret_->setHidden(false);
    setNeedsLayout();
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    return true;
}

bool UITextField::resignFirstResponder() {
    if (!isEditing()) return true;
    Ref<UITextField> keep(this);
    editingSlot() = nullptr;
    caret_->setHidden(true);
    updateLabel(); // the whole text again, ending in an ellipsis when it is too long
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    return true;
}

void UITextField::insertText(foundation::StringArg text) {
    if (text.view.empty()) return;
    text_ += text.view;
    updateLabel();
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::deleteBackward() {
    if (text_.empty()) return;
    std::size_t end = text_.size() - 1;
    // Steps back over continuation bytes to remove a whole character: for "aé" (61 C3 A9) end
    // moves from 2 to 1, leaving "a".
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
        --end;
    text_.erase(end);
    updateLabel();
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::touchesEnded(UITouch* touch, UIEvent* event) {
    // Read before the base handler runs, as that may end the tracking.
    const bool wasTracking = isTracking();
    UIControl::touchesEnded(touch, event);
    if (wasTracking && isEnabled() && isTouchInside()) becomeFirstResponder();
}

void UITextField::updateLabel() {
    if (text_.empty()) {
        label_->setText(placeholder_);
        label_->setTextColor(UIColor::colorWithWhite(0.7, 1).get());
    } else {
        std::string shown = text_;
        if (secure_) {
            shown.clear();
            for (std::size_t i = 0; i < characterCount(text_); ++i)
                shown += "\xE2\x80\xA2"; // a bullet
        }
        label_->setText(shown);
        label_->setTextColor(textColor_);
    }
    setNeedsLayout();
}

void UITextField::nativeLayoutSubviews() {
    const CGSize s = bounds().size;
    const double width = std::max(0.0, s.width - 2 * kTextInset);
    label_->setFrame(CGRectMake(kTextInset, 0, width, s.height));
    // While it edits, a text too long for the field shows its end, where the caret is, as the
    // phone scrolls the field; the characters that do not fit leave on the left.
    if (isEditing() && !text_.empty()) {
        const std::string& shown = label_->text();
        if (font()->widthOfText(shown) > width) {
            std::vector<std::size_t> starts; // where each character starts
            for (std::size_t i = 0; i < shown.size(); ++i)
                if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) starts.push_back(i);
            // The first start whose rest fits: a later start never leaves a wider rest.
            std::size_t lo = 0, hi = starts.size();
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                if (font()->widthOfText(std::string_view(shown).substr(starts[mid])) <= width)
                    hi = mid;
                else
                    lo = mid + 1;
            }
            label_->setText(lo < starts.size() ? shown.substr(starts[lo]) : std::string());
        }
    }
    // The caret after the text shown (none of the placeholder), as tall as a line of the font.
    const double size = font()->pointSize();
    const double after = text_.empty() ? 0 : font()->widthOfText(label_->text());
    caret_->setFrame(
        CGRectMake(kTextInset + after + 1, (s.height - size * 1.2) / 2, 2, size * 1.2));
}

std::string UITextField::descriptionDetails() const {
    return "; text = '" + text_ + "'";
}
