// A view that shows one piece of text: the string, its font, colour and alignment. As on the
// phone, a label takes no touches unless told to (user interaction starts disabled) and has no
// background.
//
// Text that does not fit is laid out as the phone lays it out, never cut off mid-glyph: with
// `numberOfLines` 1 (the default) it stays on one line and ends in an ellipsis ("…"); with 0 (as
// many as fit) or N it wraps at spaces (a word longer than the width breaks between characters)
// onto as many lines as the number and the label's height allow, and the last of them ends in an
// ellipsis when text is left over. Widths are measured with UIFont::widthOfText, the renderer's
// own measure, so that what is laid out is what is drawn.
#pragma once

#include "platform/ui/UIAttributedText.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSString.h"

#include <string>
#include <vector>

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

    // The lines the label shows in a box of this size (see the header comment); a height of 0 or
    // less sets no limit. One empty line for an empty text.
    [[nodiscard]] std::vector<std::string> linesForSize(double width, double height) const;
    // Those lines joined with '\n', as the renderer draws them; remembered for the last size.
    [[nodiscard]] const std::string& displayedText(double width, double height) const;
    // The height of one line of the label's font.
    [[nodiscard]] double lineHeight() const { return font_->pointSize() * 1.2; }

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

    // The last layout displayedText made, and what it was made for.
    struct Layout {
        std::string text;
        double fontSize = 0;
        bool bold = false;
        std::int64_t lines = 0;
        double width = -1, height = -1;
        std::string shown;
    };
    mutable Layout layout_;
};
