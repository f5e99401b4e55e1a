/*
 * Turns a specifier and a value into a drawn row. setSpecifier picks the style and the visible
 * parts and clears the value; setValue then supplies one. Both run showValue, which refreshes
 * texts and colours, and ask for layout, where nativeLayoutSubviews computes the frames and
 * derives the knob's place from value_. Layout depends on the value label's text, and
 * sliderFractionAt on the track's last frame, so text comes before layout and layout before
 * locating a point.
 */
#include "platform/preferences/PSTableCell.h"

#include "platform/foundation/NSNumber.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

RT_DEFINE_CLASS(PSTableCell, UIView)

namespace preferences {
// Null, like an object that is neither number nor string, reads as off, so an absent property
// counts as false.
bool switchIsOn(const NSObject* value) {
    if (auto* number = dynamic_cast<const NSNumber*>(value)) return number->boolValue();
    if (auto* text = dynamic_cast<const NSString*>(value)) return text->boolValue();
    return false;
}
} // namespace preferences

namespace {

// The phone's metrics and colours of a preference cell, in points.
constexpr double kInset = 15;
constexpr double kSwitchWidth = 51;
constexpr double kSwitchHeight = 31;
constexpr double kSwitchKnob = 27;
constexpr double kSliderKnob = 28;
constexpr double kSliderTrack = 4;
constexpr double kSliderValueWidth = 52;
constexpr double kChevronWidth = 12;
constexpr double kGap = 8;

Ref<UIColor> tintColour() {
    return UIColor::colorWithRed(0, 0.48, 1, 1);
}
Ref<UIColor> switchOnColour() {
    return UIColor::colorWithRed(0.30, 0.85, 0.39, 1);
}
Ref<UIColor> trackColour() {
    return UIColor::colorWithRed(0.85, 0.85, 0.87, 1);
}

bool showsChevron(PSCellType type) {
    return type == PSLinkListCell || type == PSLinkCell;
}
bool isEditText(PSCellType type) {
    return type == PSEditTextCell || type == PSSecureEditTextCell;
}

// "0.4", "12", "-3.25": at most two decimals, no trailing zeros.
std::string numberText(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    // "%.2f" leaves a decimal point that stops the stripping: "100.00" becomes "100." and then
    // "100", keeping its own zeros.
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.001 prints as "-0.00" and is stripped to "-0".
    return s == "-0" ? "0" : s;
}

// A number as the phone's slider reads it (floatValue): a number, or a string of one (".4").
std::optional<double> numberIn(const NSObject* value) {
    // nullopt, for null or another type of object, lets the caller pick its own fallback.
    if (auto* n = dynamic_cast<const NSNumber*>(value)) return n->doubleValue();
    if (auto* text = dynamic_cast<const NSString*>(value)) return text->doubleValue();
    return std::nullopt;
}

// UTF-8 continuation bytes have the top bits 10 and are skipped, so the two bytes of "é" give one
// bullet.
std::string dots(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += "\xE2\x80\xA2"; // one bullet per character
    return out;
}

} // namespace

PSTableCell::PSTableCell()
    : titleLabel_(make<UILabel>()), valueLabel_(make<UILabel>()), chevron_(make<UILabel>()),
      track_(make<UIView>()), filled_(make<UIView>()), knob_(make<UIView>()),
      knobFace_(make<UIView>()) {
    valueLabel_->setTextAlignment(NSTextAlignmentRight);
    valueLabel_->setTextColor(UIColor::grayColor().get());
    chevron_->setText("\xE2\x80\xBA"); // a single right-pointing angle quotation mark
    chevron_->setFont(UIFont::systemFontOfSize(22).get());
    chevron_->setTextColor(UIColor::colorWithWhite(0.78, 1).get());
    chevron_->setTextAlignment(NSTextAlignmentRight);
    track_->setUserInteractionEnabled(false);
    filled_->setUserInteractionEnabled(false);
    knob_->setUserInteractionEnabled(false);
    // A knob is a white face inside a thin grey rim, so that it shows on a white row.
    knob_->setBackgroundColor(UIColor::colorWithWhite(0.80, 1).get());
    knobFace_->setBackgroundColor(UIColor::whiteColor().get());
    knobFace_->setUserInteractionEnabled(false);
    // The face is a child of the rim, so it moves along with it and its frame is in the rim's
    // coordinates.
    knob_->addSubview(knobFace_.get());
    addSubview(titleLabel_.get());
    addSubview(valueLabel_.get());
    addSubview(chevron_.get());
    // Track, filled part and knob are added in this order so that each lies over the one before.
    addSubview(track_.get());
    addSubview(filled_.get());
    addSubview(knob_.get());
}

PSTableCell::~PSTableCell() = default;

void PSTableCell::setSpecifier(PSSpecifier* specifier) {
    specifier_ = specifier;
    // The old value belonged to the previous specifier; the row shows none until setValue is
    // called.
    value_.reset();
    const PSCellType type = specifier ? specifier->cellType() : PSGroupCell;
    titleLabel_->setText(specifier ? specifier->name() : std::string());
    titleLabel_->setNumberOfLines(type == PSStaticTextCell ? 0 : 1);
    // A null specifier takes this branch too. Font and title colour are assigned in both branches,
    // so that a cell given a specifier of another type does not carry over the header's style. The
    // value label's colour can be left alone here, as a group has no value text.
    if (type == PSGroupCell) {
        setBackgroundColor(nullptr);
        titleLabel_->setFont(UIFont::systemFontOfSize(13).get());
        titleLabel_->setTextColor(UIColor::grayColor().get());
    } else {
        setBackgroundColor(UIColor::whiteColor().get());
        titleLabel_->setFont(nullptr);
        titleLabel_->setTextColor(type == PSButtonCell ? tintColour().get() : nullptr);
        valueLabel_->setTextColor(type == PSListItemCell ? tintColour().get()
                                                         : UIColor::grayColor().get());
    }
    chevron_->setHidden(!showsChevron(type));
    track_->setHidden(type != PSSwitchCell && type != PSSliderCell);
    filled_->setHidden(type != PSSliderCell);
    knob_->setHidden(type != PSSwitchCell && type != PSSliderCell);
    // The specifier cannot be null inside this branch, because null was mapped to PSGroupCell
    // above. An existing field is kept when the type changes between edit and secure, so its
    // secure flag is set each time.
    if (isEditText(type)) {
        if (!textField_) {
            textField_ = make<UITextField>();
            textField_->setTextAlignment(NSTextAlignmentRight);
            addSubview(textField_.get());
        }
        textField_->setSecureTextEntry(type == PSSecureEditTextCell);
        textField_->setPlaceholder(specifier->stringProperty("placeholder"));
    } else if (textField_) {
        textField_->removeFromSuperview();
        textField_.reset();
    }
    showValue();
    setNeedsLayout();
}

void PSTableCell::setValue(id value) {
    value_ = value;
    showValue();
    // showValue changes only texts and colours; a knob moves to its new place in the next layout.
    setNeedsLayout();
}

std::string PSTableCell::valueText() const {
    // The plain type is ruled out here because the default case below would show its value.
    if (!value_ || !specifier_ || specifier_->cellType() == preferences::kPlainCell) return {};
    switch (specifier_->cellType()) {
    case PSGroupCell:
    case PSButtonCell:
    case PSLinkCell:
        return {};
    case PSSwitchCell:
        return preferences::switchIsOn(value_.get()) ? "on" : "off";
    case PSSecureEditTextCell:
        return dots(value_->description());
    case PSListItemCell: {
        // An entry without a "value" property is not checked, whatever the current value is.
        id mine = specifier_->propertyForKey("value");
        return mine && mine->isEqual(value_.get()) ? "checked" : "";
    }
    default:
        return value_->description();
    }
}

std::string PSTableCell::shownText() const {
    if (!specifier_) return {};
    switch (specifier_->cellType()) {
    case PSLinkListCell:
        // With values "a", "b" and titles "One", "Two", the value "b" has index 1 and shows "Two".
        // A value that is not listed, or has no title at its index, shows its own description.
        if (value_) {
            NSArray* values = specifier_->values();
            NSArray* titles = specifier_->titles();
            if (values && titles) {
                const NSUInteger i = values->indexOfObject(value_.get());
                if (i != NSNotFound && i < titles->count())
                    return titles->objectAtIndex(i)->description();
            }
        }
        return valueText();
    case PSSwitchCell:
    case PSEditTextCell:
    case PSSecureEditTextCell:
        return {}; // the switch or the text field shows it
    case PSListItemCell:
        return valueText().empty() ? "" : "\xE2\x9C\x93"; // a check mark
    case PSSliderCell: {
        if (!preferences::switchIsOn(specifier_->propertyForKey("showValue"))) return {};
        // A number or numeric string is shortened, 0.40 to "0.4"; another object falls back to its
        // description, and no value gives empty text.
        const std::optional<double> n = numberIn(value_.get());
        return n ? numberText(*n) : valueText();
    }
    default:
        return valueText();
    }
}

// The fallback covers a missing specifier, a missing property and one that is neither number nor
// string.
double PSTableCell::number(const char* key, double fallback) const {
    return specifier_ ? numberIn(specifier_->propertyForKey(key)).value_or(fallback) : fallback;
}

void PSTableCell::showValue() {
    // This comes before the null check so that a cell without a specifier has its label emptied.
    valueLabel_->setText(shownText());
    if (!specifier_) return;
    const PSCellType type = specifier_->cellType();
    if (type == PSSwitchCell) {
        const bool on = preferences::switchIsOn(value_.get());
        track_->setBackgroundColor((on ? switchOnColour() : trackColour()).get());
    } else if (type == PSSliderCell) {
        track_->setBackgroundColor(trackColour().get());
        filled_->setBackgroundColor(tintColour().get());
    }
    if (textField_) {
        // A secure field receives the real text here, not the dots of valueText; its secure entry
        // flag does the hiding. Values that are not strings are shown by their description.
        auto* text = cast<NSString>(value_.get());
        textField_->setText(text ? text->string() : value_ ? value_->description() : "");
    }
}

// Expects a square frame: half the width as radius then gives a circle. A 27 point knob has radius
// 13.5, and its face, one point in on each side, is 25 wide with radius 12.5.
void PSTableCell::placeKnob(CGRect frame) {
    knob_->setFrame(frame);
    knob_->layer()->setCornerRadius(frame.size.width / 2);
    knobFace_->setFrame(CGRectMake(1, 1, frame.size.width - 2, frame.size.height - 2));
    knobFace_->layer()->setCornerRadius(frame.size.width / 2 - 1);
}

double PSTableCell::sliderFractionAt(double x) const {
    const CGRect t = track_->frame();
    // Before the first layout, or in a cell too narrow for a track, the width is 0 and must not be
    // divided by. With a track from 40 to 240, x = 90 gives 0.25 and x = 10 is clamped to 0.
    if (t.size.width <= 0) return 0;
    return std::clamp((x - t.origin.x) / t.size.width, 0.0, 1.0);
}

void PSTableCell::nativeLayoutSubviews() {
    const CGRect b = bounds();
    const double w = b.size.width, h = b.size.height;
    const double inner = std::max(0.0, w - 2 * kInset);
    const PSCellType type = specifier_ ? specifier_->cellType() : PSGroupCell;
    const CGRect none = CGRectMake(kInset, 0, 0, 0);
    // Both labels are collapsed first, so a type that does not place them below keeps no frame
    // from an earlier layout.
    valueLabel_->setFrame(none);
    chevron_->setFrame(none);
    if (type == PSGroupCell) {
        titleLabel_->setFrame(CGRectMake(kInset, h - 22, inner, 18));
        return;
    }
    // right moves left as parts are placed from that side. In a row 320 wide it starts at 305; a
    // chevron takes 293 to 305 and leaves right at 285.
    double right = w - kInset; // where the cell's own content ends
    if (showsChevron(type)) {
        chevron_->setFrame(CGRectMake(right - kChevronWidth, 0, kChevronWidth, h));
        right -= kChevronWidth + kGap;
    }
    if (type == preferences::kPlainCell) {
        titleLabel_->setFrame(CGRectMake(kInset, 0, std::max(0.0, right - kInset), h));
        return;
    }
    switch (type) {
    case PSSwitchCell: {
        // In a 320 by 44 row, x is 254 and y is 6.5. The knob's inset is 2, so it starts at 256
        // when off and at 276 when on.
        const double x = right - kSwitchWidth, y = (h - kSwitchHeight) / 2;
        track_->setFrame(CGRectMake(x, y, kSwitchWidth, kSwitchHeight));
        track_->layer()->setCornerRadius(kSwitchHeight / 2);
        const bool on = preferences::switchIsOn(value_.get());
        const double inset = (kSwitchHeight - kSwitchKnob) / 2;
        placeKnob(CGRectMake(on ? x + kSwitchWidth - inset - kSwitchKnob : x + inset, y + inset,
                             kSwitchKnob, kSwitchKnob));
        titleLabel_->setFrame(CGRectMake(kInset, 0, std::max(0.0, x - kGap - kInset), h));
        return;
    }
    case PSSliderCell: {
        double left = kInset;
        if (!titleLabel_->text().empty()) {
            titleLabel_->setFrame(CGRectMake(kInset, 0, inner * 0.35, h));
            left += inner * 0.35 + kGap;
        } else {
            titleLabel_->setFrame(none);
        }
        // The label holds text only if showValue found "showValue" set and a value to print;
        // otherwise the track gets this room.
        if (!valueLabel_->text().empty()) {
            valueLabel_->setFrame(CGRectMake(right - kSliderValueWidth, 0, kSliderValueWidth, h));
            right -= kSliderValueWidth + kGap;
        }
        // The knob's centre runs from one end of the track to the other.
        const double lo = number("min", 0), hi = number("max", 1);
        const double v = numberIn(value_.get()).value_or(lo);
        // With bounds 0 and 10, a value of 2.5 gives 0.25. Equal or reversed bounds give 0, which
        // also avoids dividing by zero.
        double f = hi > lo ? (v - lo) / (hi - lo) : 0;
        // The finite test has to come first, as std::clamp lets a NaN through and the NaN would
        // then reach the frames.
        f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0; // a bound or value that is no number
        // The track is inset by half a knob at both ends, so the knob stays within left and right
        // at fractions 0 and 1.
        const double trackLeft = left + kSliderKnob / 2, trackRight = right - kSliderKnob / 2;
        const double length = std::max(0.0, trackRight - trackLeft);
        const double y = (h - kSliderTrack) / 2;
        track_->setFrame(CGRectMake(trackLeft, y, length, kSliderTrack));
        track_->layer()->setCornerRadius(kSliderTrack / 2);
        filled_->setFrame(CGRectMake(trackLeft, y, length * f, kSliderTrack));
        filled_->layer()->setCornerRadius(kSliderTrack / 2);
        placeKnob(CGRectMake(trackLeft + length * f - kSliderKnob / 2, (h - kSliderKnob) / 2,
                             kSliderKnob, kSliderKnob));
        return;
    }
    case PSEditTextCell:
    case PSSecureEditTextCell: {
        titleLabel_->setFrame(CGRectMake(kInset, 0, inner * 0.4, h));
        const double x = kInset + inner * 0.4 + kGap;
        if (textField_) {
            textField_->setFrame(CGRectMake(x, (h - 30) / 2, std::max(0.0, right - x), 30));
            // Lays out the field's own content in this pass, now that its frame is set.
            textField_->layoutIfNeeded();
        }
        return;
    }
    case PSButtonCell:
    case PSLinkCell:
        titleLabel_->setFrame(CGRectMake(kInset, 0, std::max(0.0, right - kInset), h));
        return;
    case PSStaticTextCell:
        // Without a value the wrapping text gets the full inner width; with one it shares the row
        // as in the default case.
        if (valueLabel_->text().empty()) {
            titleLabel_->setFrame(CGRectMake(kInset, 0, inner, h));
            return;
        }
        [[fallthrough]];
    default: {
        // The label first; the value takes the rest, up to 40 % of the row.
        const double labelWidth = std::max(0.0, right - kInset) * 0.6;
        titleLabel_->setFrame(CGRectMake(kInset, 0, labelWidth, h));
        valueLabel_->setFrame(
            CGRectMake(kInset + labelWidth, 0, std::max(0.0, right - kInset - labelWidth), h));
        return;
    }
    }
}

std::string PSTableCell::descriptionDetails() const {
    if (!specifier_) return {};
    // Uses valueText, so a secure field is described by dots and a list cell by its stored value,
    // not its title.
    return "; specifier = " + specifier_->identifier() + "; value = " + valueText();
}
