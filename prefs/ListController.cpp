#include "prefs/ListController.h"

#include "platform/foundation/CommandRunner.h"
#include "platform/foundation/NSNumber.h"
#include "platform/preferences/NSUserDefaults.h"
#include "platform/preferences/PSListController.h"
#include "platform/ui/UIAlertView.h"

#include <string>
#include <vector>

namespace ondaline_prefs {

namespace {

// The pane's state, for as long as the Settings app keeps the bundle loaded.
Ref<UIAlertView> myAlert;  // the "Respring" alert after "On/Off" changed
Ref<UIAlertView> myAlert2; // the question when "Only With Music Controls" goes on with "On/Off" off
Ref<PSSpecifier> sp;       // the "On/Off" specifier at its last change
Ref<NSObject> val;         // the value "On/Off" was given at its last change
bool change = false;       // "Only With Music Controls" was on when "On/Off" last changed

constexpr const char* kOnOff = "On/Off";
constexpr const char* kOnlyMusic = "Only With Music Controls";
constexpr const char* kRespringCommand = "killall backboardd";

// The framework's operations, sent to the controller as messages so that a subclass answers them.
Ref<PSSpecifier> specifierForID(id self, const char* identifier) {
    return msgSend<Ref<PSSpecifier>>(self, "specifierForID:", make<NSString>(identifier));
}
Ref<NSObject> readPreferenceValue(id self, PSSpecifier* specifier) {
    return msgSend<Ref<NSObject>>(self, "readPreferenceValue:", specifier);
}
void setPreferenceValue(id self, id value, PSSpecifier* specifier) {
    msgSend(self, "setPreferenceValue:specifier:", value, specifier);
}
void reloadSpecifierID(id self, const char* identifier, bool animated) {
    msgSend(self, "reloadSpecifierID:animated:", make<NSString>(identifier), animated);
}
void synchronize() {
    (void)NSUserDefaults::standardUserDefaults()->synchronize(); // nothing to report to
}

// Stores a value for the cell with the identifier, synchronizes and redraws the cell.
void storeAndReload(id self, id value, const char* identifier) {
    setPreferenceValue(self, value, specifierForID(self, identifier));
    synchronize();
    reloadSpecifierID(self, identifier, true);
}

bool storedIs(id self, const char* identifier, NSNumber* boolean) {
    return readPreferenceValue(self, specifierForID(self, identifier)).get() == boolean;
}

void runRespring() {
    (void)foundation::runCommand(kRespringCommand); // the exit status is not looked at
}

Ref<UIAlertView> respringAlert(id self, const char* message, const char* cancel,
                               const char* other) {
    return make<UIAlertView>("Respring", message, self, cancel, std::vector<std::string>{other});
}

} // namespace

Ref<NSObject> specifiers(id self, SEL) {
    auto* controller = cast<PSListController>(self);
    if (!controller) return nullptr;
    if (!controller->loadedSpecifiers())
        controller->setSpecifiers(msgSend<Ref<NSArray>>(
            self, "loadSpecifiersFromPlistName:target:", make<NSString>("OndalinePreferences"),
            self));
    return Ref<NSObject>(controller->loadedSpecifiers());
}

void loadView(id self, SEL cmd) {
    // [super loadView]: the implementation PSListController has, whatever this class overrides.
    Method base = class_getInstanceMethod(PSListController::nativeClass(), cmd);
    reinterpret_cast<void (*)(id, SEL)>(method_getImplementation(base))(self, cmd);
}

void respring(id, SEL) {
    runRespring();
}

void setSomethingHere(id self, SEL, id value, id specifier) {
    setPreferenceValue(self, value, cast<PSSpecifier>(specifier));
    synchronize();
    sp = cast<PSSpecifier>(specifier);
    val = value;
    if (value == NSNumber::yes()) {
        myAlert = respringAlert(self, "A respring is required to turn the visualizer ON.", "Cancel",
                                "Respring");
        myAlert->show();
        if (storedIs(self, kOnlyMusic, NSNumber::yes())) change = true;
    } else {
        if (storedIs(self, kOnlyMusic, NSNumber::yes())) change = true;
        storeAndReload(self, NSNumber::no(), kOnlyMusic);
        myAlert = respringAlert(self, "A respring is required to turn the visualizer OFF.",
                                "Cancel", "Respring");
        myAlert->show();
    }
}

void switchOff(id self, SEL, id value, id specifier2) {
    setPreferenceValue(self, value, cast<PSSpecifier>(specifier2));
    synchronize();
    if (value == NSNumber::yes() && storedIs(self, kOnOff, NSNumber::no())) {
        myAlert2 = respringAlert(self, "Display visualizers when music controls are showing? ",
                                 "NO", "YES");
        myAlert2->show();
        storeAndReload(self, NSNumber::yes(), kOnOff);
    }
}

void alertViewClickedButtonAtIndex(id self, SEL, id alertView, std::int64_t buttonIndex) {
    const std::string title =
        rt::send(cast<UIAlertView>(alertView), &UIAlertView::buttonTitleAtIndex, buttonIndex);
    if (title == "YES") {
        runRespring();
    } else if (title == "NO") {
        storeAndReload(self, NSNumber::no(), kOnOff);
        storeAndReload(self, NSNumber::no(), kOnlyMusic);
    } else if (title == "Respring") {
        runRespring();
    } else if (title == "Cancel") {
        val = val.get() == NSNumber::yes() ? NSNumber::no() : NSNumber::yes();
        if (change) storeAndReload(self, NSNumber::yes(), kOnlyMusic);
        setPreferenceValue(self, val, sp);
        synchronize();
        reloadSpecifierID(self, kOnOff, true);
        change = false;
    }
}

} // namespace ondaline_prefs
