// The bundle's module initialiser: when the Settings app loads the bundle's executable it registers
// OndalinePreferencesListController, a run-time subclass of PSListController, with the pane's
// methods. When the bundle is unloaded the class goes again (its methods' code goes with the
// library), so that loading the bundle anew registers it afresh.
#include "prefs/ListController.h"

#include "platform/foundation/SystemLog.h"
#include "platform/preferences/PSListController.h"

#include <string>

namespace ondaline_prefs {

namespace {

struct MethodEntry {
    const char* selector;
    rt::TypedImp imp;
    const char* types;
};

Class registerControllerClass() {
    auto& log = foundation::SystemLog::shared();
    if (objc_getClass(kControllerClassName)) {
        log.write(std::string("OndalinePreferences: the class ") + kControllerClassName +
                  " exists already; the pane is not installed twice");
        return nullptr;
    }
    Class cls = objc_allocateClassPair(PSListController::nativeClass(), kControllerClassName);
    const MethodEntry methods[] = {
        {"specifiers", rt::imp(specifiers), "@@:"},
        {"setSomethingHere:specifier:", rt::imp(setSomethingHere), "v@:@@"},
        {"switchOff:specifier2:", rt::imp(switchOff), "v@:@@"},
        {"alertView:clickedButtonAtIndex:", rt::imp(alertViewClickedButtonAtIndex), "v@:@q"},
        {"loadView", rt::imp(loadView), "v@:"},
        {"respring", rt::imp(respring), "v@:"},
        {"showUsage", rt::imp(showUsage), "v@:"},
        {"showForms", rt::imp(showForms), "v@:"},
        {"showMemos", rt::imp(showMemos), "v@:"},
        {"showAbout", rt::imp(showAbout), "v@:"},
    };
    for (const MethodEntry& m : methods)
        if (!class_addMethod(cls, rt::sel(m.selector), m.imp, m.types))
            log.write(std::string("OndalinePreferences: cannot add ") + m.selector);
    objc_registerClassPair(cls);
    return cls;
}

// Registers the class for as long as the library is loaded.
struct ControllerClassRegistration {
    Class cls = registerControllerClass();
    ControllerClassRegistration() = default;
    ControllerClassRegistration(const ControllerClassRegistration&) = delete;
    ControllerClassRegistration& operator=(const ControllerClassRegistration&) = delete;
    ~ControllerClassRegistration() {
        if (cls) objc_disposeClassPair(cls);
    }
};

const ControllerClassRegistration registration;

} // namespace

} // namespace ondaline_prefs
