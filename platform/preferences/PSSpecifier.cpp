/*
 * Maps cell types to and from their names, and sends a specifier's getter, setter and action to
 * its target. The three perform methods share canSend, which compares the target's method encoding
 * with the one the call will use, so a mismatch ends in a log line instead of a call with the
 * wrong arguments. Each send works on a locked target, because the specifier itself holds it
 * weakly.
 */
#include "platform/preferences/PSSpecifier.h"

#include "platform/foundation/SystemLog.h"

#include <array>
#include <utility>

RT_DEFINE_CLASS(PSSpecifier, NSObject)

namespace preferences {

namespace {
struct CellName {
    PSCellType type;
    const char* fileName;
    const char* shortName;
};
constexpr std::array<CellName, 12> kCellNames = {{
    {PSGroupCell, "PSGroupCell", "group"},
    {PSLinkCell, "PSLinkCell", "link"},
    {PSLinkListCell, "PSLinkListCell", "list"},
    {PSListItemCell, "PSListItemCell", "item"},
    {PSTitleValueCell, "PSTitleValueCell", "value"},
    {PSSliderCell, "PSSliderCell", "slider"},
    {PSSwitchCell, "PSSwitchCell", "switch"},
    {PSStaticTextCell, "PSStaticTextCell", "text"},
    {PSEditTextCell, "PSEditTextCell", "edit"},
    {PSSecureEditTextCell, "PSSecureEditTextCell", "secure"},
    {PSButtonCell, "PSButtonCell", "button"},
    {kPlainCell, "", "plain"},
}};
} // namespace

// The kPlainCell row has an empty file name and is skipped, so an empty name gives nullopt and not
// a plain cell.
std::optional<PSCellType> cellTypeNamed(std::string_view name) {
    for (const CellName& c : kCellNames)
        if (c.type != kPlainCell && name == c.fileName) return c.type;
    return std::nullopt;
}

const char* shortNameOf(PSCellType type) {
    for (const CellName& c : kCellNames)
        if (type == c.type) return c.shortName;
    return "plain";
}

} // namespace preferences

namespace {

// Whether `target` has a method for `sel` with exactly `types`; says why not in the log.
bool canSend(const PSSpecifier& specifier, id target, SEL sel, std::string_view types,
             const char* role) {
    // Returns false so that a failed check can log and leave canSend in one statement.
    auto complain = [&](const std::string& why) {
        foundation::SystemLog::shared().write("PSSpecifier " + specifier.identifier() + ": " +
                                              role + " " + why);
        return false;
    };
    // The selector is tested first because the later messages print its name.
    if (!sel) return complain("is not set");
    if (!target) return complain(std::string(sel_getName(sel)) + " has no target");
    Method m = rt::findMethod(target, sel);
    if (!m)
        return complain(std::string(sel_getName(sel)) + " is not answered by " +
                        rt::receiverName(target));
    // The encodings must match character for character: "v@:" does not pass for "v@:@".
    if (m->types != types)
        return complain(std::string(sel_getName(sel)) + " of " + rt::receiverName(target) +
                        " has the encoding \"" + m->types + "\", not \"" + std::string(types) +
                        "\"");
    return true;
}

} // namespace

Ref<PSSpecifier> PSSpecifier::preferenceSpecifierNamed(foundation::StringArg name, id target,
                                                       SEL setter, SEL getter, PSCellType cell) {
    Ref<PSSpecifier> s = make<PSSpecifier>();
    s->setName(name);
    s->setIdentifier(name);
    s->setTarget(target);
    s->setSetter(setter);
    s->setGetter(getter);
    s->setCellType(cell);
    return s;
}

std::string PSSpecifier::stringProperty(foundation::StringArg key) const {
    auto* text = cast<NSString>(propertyForKey(key));
    return text ? text->string() : std::string();
}

Ref<NSObject> PSSpecifier::performGetter() const {
    // The strong reference keeps the target alive until the getter has returned.
    Ref<NSObject> target = target_.lock();
    if (!canSend(*this, target, getter_, "@@:@", "getter")) return nullptr;
    // The getter is handed the specifier as an object argument, as on the phone.
    return msgSend<Ref<NSObject>>(target.get(), getter_, const_cast<PSSpecifier*>(this));
}

bool PSSpecifier::performSetter(id value) {
    // The setter runs foreign code that may release the last other reference to this specifier,
    // for instance by rebuilding the list; keep holds it until the call is over.
    Ref<PSSpecifier> keep(this);
    Ref<NSObject> target = target_.lock();
    if (!canSend(*this, target, setter_, "v@:@@", "setter")) return false;
    msgSend(target.get(), setter_, value, this);
    return true;
}

bool PSSpecifier::performAction() {
    Ref<PSSpecifier> keep(this);
    Ref<NSObject> target = target_.lock();
    // The form that takes the specifier is tried first and silently. Anything else falls through
    // to the "v@:" check, which does the logging, so an action encoded "v@:@@" is reported as not
    // being "v@:".
    if (action_ && target)
        if (Method m = rt::findMethod(target, action_); m && m->types == "v@:@") {
            msgSend(target.get(), action_, this);
            return true;
        }
    if (!canSend(*this, target, action_, "v@:", "action")) return false;
    msgSend(target.get(), action_);
    return true;
}

std::string PSSpecifier::description() const {
    return "<PSSpecifier " + identifier_ + " (" + preferences::shortNameOf(cellType_) + ")>";
}
