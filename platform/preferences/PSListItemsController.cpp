/*
 * Builds a choice list from a list cell's specifier and passes the chosen value back through that
 * specifier. setListSpecifier makes one item per value; chooseItem sends the item's "value" to the
 * list cell's setter, then markCurrent reads the result back through the getter. The rows hold no
 * selection state: each is handed the same current value and compares it with its own.
 */
#include "platform/preferences/PSListItemsController.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/NativeClass.h"

RT_DEFINE_CLASS(PSListItemsController, PSListController)

PSListItemsController::~PSListItemsController() = default;

// A null specifier, or one without "validValues", leaves an empty list; with null the title is
// empty too.
void PSListItemsController::setListSpecifier(PSSpecifier* specifier) {
    listSpecifier_ = specifier;
    Ref<NSMutableArray> items = make<NSMutableArray>();
    NSArray* values = specifier ? specifier->values() : nullptr;
    NSArray* titles = specifier ? specifier->titles() : nullptr;
    if (values)
        for (NSUInteger i = 0; i < values->count(); ++i) {
            id value = values->objectAtIndex(i);
            // With three values and two titles, index 2 takes the description of its value.
            const std::string title = titles && i < titles->count()
                                          ? titles->objectAtIndex(i)->description()
                                          : value->description();
            Ref<PSSpecifier> item = PSSpecifier::preferenceSpecifierNamed(title, this, nullptr,
                                                                          nullptr, PSListItemCell);
            item->setProperty(value, "value");
            items->addObject(item.get());
        }
    setSpecifiers(items.get());
    setTitle(specifier ? specifier->name() : std::string());
}

Ref<NSObject> PSListItemsController::currentValue() const {
    return listSpecifier_ ? listSpecifier_->performGetter() : nullptr;
}

bool PSListItemsController::chooseItem(foundation::StringArg identifier) {
    Ref<PSSpecifier> item = specifierForID(identifier);
    if (!item || !listSpecifier_) {
        foundation::SystemLog::shared().write("PSListItemsController: no entry \"" +
                                              std::string(identifier.view) + "\" to choose");
        return false;
    }
    // When nothing could be sent, performSetter has already logged why, and the checkmark stays
    // where it was.
    if (!listSpecifier_->performSetter(item->propertyForKey("value"))) return false;
    markCurrent();
    return true;
}

void PSListItemsController::nativeLoadView() {
    PSListController::nativeLoadView();
    markCurrent();
}

// With "b" current, rows holding "a", "b" and "c" read "", "checked" and "" in
// PSTableCell::valueText.
void PSListItemsController::markCurrent() {
    const Ref<NSObject> current = currentValue();
    for (const Ref<PSTableCell>& cell : cells())
        cell->setValue(current.get());
}
