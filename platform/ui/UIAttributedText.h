// A string with the two attributes the toolkit draws: a font and a foreground colour. It stands
// where the phone passes an attributed string with NSFontAttributeName and
// NSForegroundColorAttributeName to a button's `setAttributedTitle:forState:` or a label's
// `setAttributedText:`. Immutable once made; either attribute may be absent (null).
#pragma once

#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include "platform/foundation/NSString.h"

#include <string>

class UIAttributedText : public NSObject {
    RT_DECLARE_CLASS(UIAttributedText)
public:
    UIAttributedText() = default;
    explicit UIAttributedText(foundation::StringArg string, UIFont* font = nullptr,
                              UIColor* foregroundColor = nullptr);

    [[nodiscard]] const std::string& string() const { return string_; }
    [[nodiscard]] std::size_t length() const { return string_.size(); }
    [[nodiscard]] UIFont* font() const { return font_.get(); }
    [[nodiscard]] UIColor* foregroundColor() const { return color_.get(); }

    [[nodiscard]] bool isEqual(const NSObject* other) const override;
    [[nodiscard]] std::string description() const override { return string_; }

private:
    std::string string_;
    Ref<UIFont> font_;
    Ref<UIColor> color_;
};
