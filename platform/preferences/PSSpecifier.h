// PSSpecifier: one cell of a preference list, described by data: its identifier, label, cell type
// and properties, the target that answers for it, and the selectors the list sends the target.
//
// The properties are the keys of the specifier file's item ("key", "defaults", "default",
// "validValues", "validTitles", "min", "max", ...), kept as read. A cell that shows a stored value
// names its domain in "defaults" and its key in "key"; "default" is what it shows while nothing is
// stored. Without an "id" the label is the identifier, as on the phone.
//
// The selectors are sent through the runtime, so a pane's run-time class answers them:
//   getter  "@@:@"   value for the specifier (default readPreferenceValue:)
//   setter  "v@:@@"  new value, the specifier  (default setPreferenceValue:specifier:)
//   action  "v@:" or "v@:@" (the specifier), for button and link cells
// The target is weak: a specifier never keeps its controller alive.
#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSString.h"
#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum PSCellType : std::int64_t {
    PSGroupCell = 0,
    PSLinkCell = 1,
    PSLinkListCell = 2,
    PSListItemCell = 3,
    PSTitleValueCell = 4,
    PSSliderCell = 5,
    PSSwitchCell = 6,
    PSStaticTextCell = 7,
    PSEditTextCell = 8,
    PSSecureEditTextCell = 12,
    PSButtonCell = 13,
};

namespace preferences {
// The type of an item whose cell type the framework does not know: a plain cell, its label only.
inline constexpr PSCellType kPlainCell = static_cast<PSCellType>(-1);
// "PSSwitchCell" and the other names of the specifier files; nothing for an unknown name.
[[nodiscard]] std::optional<PSCellType> cellTypeNamed(std::string_view name);
// The short name used in dumps: "group", "link", "list", "item", "value", "slider", "switch",
// "text", "edit", "secure", "button", and "plain" for an unknown type.
[[nodiscard]] const char* shortNameOf(PSCellType type);
} // namespace preferences

class PSSpecifier : public NSObject {
    RT_DECLARE_CLASS(PSSpecifier)
public:
    PSSpecifier() = default;

    // preferenceSpecifierNamed:target:set:get:detail:cell:edit:, without the detail and edit
    // controllers (this framework pushes no detail panes).
    static Ref<PSSpecifier> preferenceSpecifierNamed(foundation::StringArg name, id target,
                                                     SEL setter, SEL getter, PSCellType cell);

    [[nodiscard]] const std::string& identifier() const { return identifier_; }
    void setIdentifier(foundation::StringArg identifier) {
        identifier_ = std::string(identifier.view);
    }
    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(foundation::StringArg name) { name_ = std::string(name.view); }
    [[nodiscard]] PSCellType cellType() const { return cellType_; }
    void setCellType(PSCellType type) { cellType_ = type; }

    [[nodiscard]] id target() const { return target_.get(); }
    void setTarget(id target) { target_ = target; }
    [[nodiscard]] SEL setter() const { return setter_; }
    void setSetter(SEL setter) { setter_ = setter; }
    [[nodiscard]] SEL getter() const { return getter_; }
    void setGetter(SEL getter) { getter_ = getter; }
    [[nodiscard]] SEL action() const { return action_; }
    void setAction(SEL action) { action_ = action; }

    // ---- Properties ----
    // Borrowed, or null.
    [[nodiscard]] id propertyForKey(foundation::StringArg key) const {
        return properties_->objectForKey(key);
    }
    void setProperty(id value, foundation::StringArg key) { properties_->setObject(value, key); }
    [[nodiscard]] const NSDictionary* properties() const { return properties_.get(); }
    // The text of a string property, or empty.
    [[nodiscard]] std::string stringProperty(foundation::StringArg key) const;
    // "defaults", "key" and "default".
    [[nodiscard]] std::string domain() const { return stringProperty("defaults"); }
    [[nodiscard]] std::string key() const { return stringProperty("key"); }
    [[nodiscard]] id defaultValue() const { return propertyForKey("default"); }
    // "validValues" and "validTitles" of a list cell; null when absent or not arrays.
    [[nodiscard]] NSArray* values() const { return cast<NSArray>(propertyForKey("validValues")); }
    [[nodiscard]] NSArray* titles() const { return cast<NSArray>(propertyForKey("validTitles")); }

    // ---- Sent to the target through the runtime ----
    // Each checks the target's method against the encoding above first; a missing target or
    // method, or another encoding, sends nothing and leaves a line in the system log.
    // The getter's answer, or null.
    Ref<NSObject> performGetter() const;
    // False when nothing was sent.
    bool performSetter(id value);
    bool performAction();

    [[nodiscard]] std::string description() const override;

private:
    std::string identifier_;
    std::string name_;
    PSCellType cellType_ = PSGroupCell;
    Weak<NSObject> target_;
    SEL setter_ = nullptr;
    SEL getter_ = nullptr;
    SEL action_ = nullptr;
    Ref<NSMutableDictionary> properties_ = make<NSMutableDictionary>();
};
