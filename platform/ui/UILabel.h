// A view that shows one piece of text: the string, its font, colour and alignment. As on the
// phone, a label takes no touches unless told to (user interaction starts disabled) and has no
// background.
#pragma once

#include "platform/ui/UIAttributedText.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <string>

enum NSTextAlignment : std::int64_t {
    NSTextAlignmentLeft = 0,
    NSTextAlignmentCenter = 1,
    NSTextAlignmentRight = 2,
};

class UILabel : public UIView {
    RT_DECLARE_CLASS(UILabel)
public:
    UILabel();
    explicit UILabel(CGRect frame);

    [[nodiscard]] const std::string& text() const { return text_; }
    // Also drops an attributed text that was set.
    void setText(foundation::StringArg text);
    // Never null: the system font of size 17 unless set.
    [[nodiscard]] UIFont* font() const { return font_.get(); }
    void setFont(UIFont* font); // null restores the default
    // Never null: black unless set.
    [[nodiscard]] UIColor* textColor() const { return textColor_.get(); }
    void setTextColor(UIColor* color); // null restores the default
    [[nodiscard]] NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(std::int64_t alignment); // 0 left, 1 centre, 2 right; others ignored
    [[nodiscard]] std::int64_t numberOfLines() const { return lines_; }
    void setNumberOfLines(std::int64_t lines) { lines_ = lines; }

    // The text becomes the attributed string's; its font and colour, where present, become the
    // label's. Null clears the text.
    [[nodiscard]] UIAttributedText* attributedText() const { return attributed_.get(); }
    void setAttributedText(UIAttributedText* text);

protected:
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    std::string text_;
    Ref<UIAttributedText> attributed_;
    Ref<UIFont> font_ = UIFont::systemFontOfSize(17);
    Ref<UIColor> textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    std::int64_t lines_ = 1;
};
