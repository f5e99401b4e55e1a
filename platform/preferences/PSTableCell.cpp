/*
 * Shows one specifier as a row with a title label and a value label. setSpecifier() styles the row
 * for its cell type and clears the value, after which setValue() changes only the value label.
 * Both fill that label from shownText(), which falls back on valueText(). The frames are worked
 * out from the bounds at layout time.
 */
#include "platform/preferences/PSTableCell.h"

#include "platform/foundation/NSNumber.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include <algorithm>

RT_DEFINE_CLASS(PSTableCell, UIView)

namespace preferences {
// Null and objects of other classes read as off, since both casts then give null.
bool switchIsOn(const NSObject* value) {
    if (auto* number = dynamic_cast<const NSNumber*>(value)) return number->boolValue();
    if (auto* text = dynamic_cast<const NSString*>(value)) return text->boolValue();
    return false;
}
} // namespace preferences

namespace {
constexpr double kInset = 15;
} // namespace

PSTableCell::PSTableCell() : titleLabel_(make<UILabel>()), valueLabel_(make<UILabel>()) {
    valueLabel_->setTextAlignment(NSTextAlignmentRight);
    valueLabel_->setTextColor(UIColor::grayColor().get());
    addSubview(titleLabel_.get());
    addSubview(valueLabel_.get());
}

PSTableCell::~PSTableCell() = default;

void PSTableCell::setSpecifier(PSSpecifier* specifier) {
    specifier_ = specifier;
    // The old value belonged to the former specifier and would otherwise show under the new title.
    value_.reset();
    // Without a specifier the cell is styled as a group with an empty title.
    const PSCellType type = specifier ? specifier->cellType() : PSGroupCell;
    titleLabel_->setText(specifier ? specifier->name() : std::string());
    if (type == PSGroupCell) {
        setBackgroundColor(nullptr);
        titleLabel_->setFont(UIFont::systemFontOfSize(13).get());
        titleLabel_->setTextColor(UIColor::grayColor().get());
    } else {
        setBackgroundColor(UIColor::whiteColor().get());
        // A cell can be given another specifier, so null takes back the font a group may have set.
        titleLabel_->setFont(nullptr);
        titleLabel_->setTextColor(type == PSButtonCell ? UIColor::colorWithRed(0, 0.48, 1, 1).get()
                                                       : nullptr);
    }
    valueLabel_->setText(shownText());
    // Groups place their labels differently, so a change of type needs a new layout.
    setNeedsLayout();
}

void PSTableCell::setValue(id value) {
    // Assigned first because shownText() reads it. Neither the store nor the specifier's setter is
    // involved.
    value_ = value;
    valueLabel_->setText(shownText());
}

std::string PSTableCell::valueText() const {
    if (!value_ || !specifier_) return {};
    switch (specifier_->cellType()) {
    case PSGroupCell:
    case PSButtonCell:
    case PSLinkCell:
        return {};
    case PSSwitchCell:
        // A stored "TRUE" shows as "on" here; the default case would print it as it stands.
        return preferences::switchIsOn(value_.get()) ? "on" : "off";
    default:
        return value_->description();
    }
}

std::string PSTableCell::shownText() const {
    if (specifier_ && value_ && specifier_->cellType() == PSLinkListCell) {
        NSArray* values = specifier_->values();
        NSArray* titles = specifier_->titles();
        if (values && titles) {
            // With values "a", "b" and titles "Small", "Large", the value "b" is at index 1 and
            // shows "Large". A value not in the list, or one past the end of a shorter title list,
            // is shown as itself.
            const NSUInteger i = values->indexOfObject(value_.get());
            if (i != NSNotFound && i < titles->count())
                return titles->objectAtIndex(i)->description();
        }
    }
    return valueText();
}

void PSTableCell::nativeLayoutSubviews() {
    const CGRect b = bounds();
    // Bounds 320 wide leave 290 between the insets: the title gets 174 from x 15, the value 116
    // from x 189. The lower limit keeps the width from going negative in a cell narrower than 30.
    const double width = std::max(0.0, b.size.width - 2 * kInset);
    if (specifier_ && specifier_->cellType() == PSGroupCell) {
        // In a group 38 high the title runs from 16 to 34, near the bottom edge and so close to
        // the rows it heads.
        titleLabel_->setFrame(CGRectMake(kInset, b.size.height - 22, width, 18));
        valueLabel_->setFrame(CGRectMake(kInset, 0, 0, 0));
        return;
    }
    titleLabel_->setFrame(CGRectMake(kInset, 0, width * 0.6, b.size.height));
    valueLabel_->setFrame(CGRectMake(kInset + width * 0.6, 0, width * 0.4, b.size.height));
}

std::string PSTableCell::descriptionDetails() const {
    if (!specifier_) return {};
    // Gives the value itself, not a list entry's title.
    return "; specifier = " + specifier_->identifier() + "; value = " + valueText();
}
