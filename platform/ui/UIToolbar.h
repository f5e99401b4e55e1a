// A toolbar: a bar that shows its bar button items from left to right.
//
// Layout: a margin of 12 points at each end and 8 points between two neighbouring items that are
// not spaces; each item takes its own width (its label's, its custom view's or the width set on
// it) and the full height of the bar; flexible spaces share what room is left equally (none when
// the items fill the bar). The items' views become the toolbar's subviews, so a touch on an
// item's place presses it. The bar style gives the default background (light for the default
// style, black for the black styles); a background colour set afterwards wins. The tint colour
// goes to the items that have none of their own.
#pragma once

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

#include "platform/foundation/NSArray.h"

#include <cstdint>
#include <vector>

enum UIBarStyle : std::int64_t {
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
    UIBarStyleBlackTranslucent = 2,
};

class UIToolbar : public UIView {
    RT_DECLARE_CLASS(UIToolbar)
public:
    UIToolbar();
    explicit UIToolbar(CGRect frame);
    ~UIToolbar() override;

    [[nodiscard]] std::vector<Ref<UIBarButtonItem>> items() const { return items_; }
    void setItems(const std::vector<Ref<UIBarButtonItem>>& items, bool animated = false);
    // The same with an array of UIBarButtonItem (other elements are ignored).
    void setItems(const NSArray* items, bool animated);

    [[nodiscard]] std::int64_t barStyle() const { return barStyle_; }
    void setBarStyle(std::int64_t style);
    [[nodiscard]] bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    [[nodiscard]] UIColor* tintColor() const { return tintColor_.get(); }
    void setTintColor(UIColor* color);

protected:
    void nativeLayoutSubviews() override;

private:
    void layoutItems();

    std::vector<Ref<UIBarButtonItem>> items_;
    std::int64_t barStyle_ = UIBarStyleDefault;
    bool translucent_ = true;
    Ref<UIColor> tintColor_;
};
