// PSTableCell: the row of a preference list that shows one specifier, drawn as the phone's
// Settings app draws each cell type:
//   group               a section header in small grey text (its footer is the list's, see
//                       PSListController.h)
//   switch              the label, and a switch on the right: green with the knob right when on
//   slider              a track from "min" to "max" with its knob at the value (the label, when
//                       there is one, before it), and the number after it when "showValue" is set
//   list (PSLinkListCell)  the label, the title of the chosen entry in grey, and a chevron
//   link                the label and a chevron
//   item                an entry of a list's items list, a check mark on the chosen one
//   edit, secure        the label, and the text on the right (or the "placeholder" in grey);
//                       a secure field never shows its text, only one dot per character
//   button              the label in the tint colour
//   value, text         the label, and the value in grey on the right
//   plain               the label only (a cell type the framework does not know)
// A label too long for its place ends in an ellipsis; a static text cell's label wraps.
//
// The cell shows the value it was last given (`setValue`): the list controller gives it the
// stored value when it builds the list and when a cell is reloaded, and the Settings app gives it
// the value a user sets, as a switch moves under the finger before its setter runs.
#pragma once

#include "platform/preferences/PSSpecifier.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"

#include <string>

class PSTableCell : public UIView {
    RT_DECLARE_CLASS(PSTableCell)
public:
    PSTableCell();
    ~PSTableCell() override;

    // Row heights, in points.
    static constexpr double kRowHeight = 44;
    static constexpr double kGroupHeight = 38;
    [[nodiscard]] static double heightFor(PSCellType type) {
        return type == PSGroupCell ? kGroupHeight : kRowHeight;
    }

    // refreshCellContentsWithSpecifier: the label and type come from the specifier, the value is
    // cleared.
    void setSpecifier(PSSpecifier* specifier);
    [[nodiscard]] PSSpecifier* specifier() const { return specifier_.get(); }

    [[nodiscard]] id value() const { return value_.get(); }
    void setValue(id value);
    // The value as text: "on"/"off" for a switch, the value itself otherwise ("circles", "0.4"),
    // dots for a secure field, empty when there is none.
    [[nodiscard]] std::string valueText() const;

    [[nodiscard]] UILabel* titleLabel() const { return titleLabel_.get(); }
    [[nodiscard]] UILabel* valueLabel() const { return valueLabel_.get(); }
    // The text field of an edit cell (null for other cells).
    [[nodiscard]] UITextField* textField() const { return textField_.get(); }
    // For a slider: where along the track, 0 to 1, a point of the cell's own coordinates lies.
    [[nodiscard]] double sliderFractionAt(double x) const;

protected:
    void nativeLayoutSubviews() override;
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    // What the value label shows: the entry's title for a list cell, else valueText().
    [[nodiscard]] std::string shownText() const;
    void showValue();
    [[nodiscard]] double number(const char* key, double fallback) const;
    void placeKnob(CGRect frame);

    Ref<PSSpecifier> specifier_;
    Ref<NSObject> value_;
    Ref<UILabel> titleLabel_;
    Ref<UILabel> valueLabel_;
    Ref<UILabel> chevron_;
    Ref<UIView> track_;  // a switch's body, or a slider's track
    Ref<UIView> filled_; // the slider's track up to the knob
    Ref<UIView> knob_;   // a switch's or a slider's knob: its rim
    Ref<UIView> knobFace_;
    Ref<UITextField> textField_;
};

namespace preferences {
// A switch's reading of a stored value: property-list booleans, numbers (not zero) and strings
// ("TRUE", "YES", "1"; see NSString::boolValue) are read as the phone's preference readers do.
[[nodiscard]] bool switchIsOn(const NSObject* value);
} // namespace preferences
