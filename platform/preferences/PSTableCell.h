// PSTableCell: the row of a preference list that shows one specifier: its label on the left and,
// for cells that hold a value, that value on the right ("on"/"off" for a switch, the title of the
// chosen entry for a list, the number for a slider). Group cells are section headers in small grey
// text; buttons and links show their label only.
//
// The cell shows the value it was last given (`setValue`): the list controller gives it the
// stored value when it builds the list and when a cell is reloaded, and the Settings app gives it
// the value a user sets, as a switch moves under the finger before its setter runs.
#pragma once

#include "platform/preferences/PSSpecifier.h"
#include "platform/ui/UILabel.h"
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
    // empty when there is none.
    [[nodiscard]] std::string valueText() const;

    [[nodiscard]] UILabel* titleLabel() const { return titleLabel_.get(); }
    [[nodiscard]] UILabel* valueLabel() const { return valueLabel_.get(); }

protected:
    void nativeLayoutSubviews() override;
    [[nodiscard]] std::string descriptionDetails() const override;

private:
    // What the value label shows: the entry's title for a list cell, else valueText().
    [[nodiscard]] std::string shownText() const;

    Ref<PSSpecifier> specifier_;
    Ref<NSObject> value_;
    Ref<UILabel> titleLabel_;
    Ref<UILabel> valueLabel_;
};

namespace preferences {
// A switch's reading of a stored value: property-list booleans, numbers (not zero) and strings
// ("TRUE", "YES", "1"; see NSString::boolValue) are read as the phone's preference readers do.
[[nodiscard]] bool switchIsOn(const NSObject* value);
} // namespace preferences
