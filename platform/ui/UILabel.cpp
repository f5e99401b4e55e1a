/*
 * Holds what a label shows, from plain or attributed text. text_ follows whichever was set last,
 * so readers of the plain string need not check for an attributed one.
 */
#include "platform/ui/UILabel.h"

RT_DEFINE_CLASS(UILabel, UIView)

UILabel::UILabel() {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

UILabel::UILabel(CGRect frame) : UILabel() {
    setFrame(frame);
}

void UILabel::setText(foundation::StringArg text) {
    attributed_ = nullptr;
    text_ = std::string(text.view);
}

void UILabel::setFont(UIFont* font) {
    font_ = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(17);
}

void UILabel::setTextColor(UIColor* color) {
    textColor_ = color ? Ref<UIColor>(color) : UIColor::blackColor();
}

void UILabel::setTextAlignment(std::int64_t alignment) {
    // The value comes in as a plain integer, so the range check must precede the cast to the enum.
    if (alignment >= NSTextAlignmentLeft && alignment <= NSTextAlignmentRight)
        alignment_ = static_cast<NSTextAlignment>(alignment);
}

void UILabel::setAttributedText(UIAttributedText* text) {
    attributed_ = text;
    text_ = text ? text->string() : std::string();
    if (!text) return;
    // Font and colour are copied into the label's own fields, so they stay after the attributed
    // text is replaced or cleared.
    if (text->font()) font_ = text->font();
    if (text->foregroundColor()) textColor_ = text->foregroundColor();
}

std::string UILabel::descriptionDetails() const {
    return "; text = '" + text_ + "'";
}
