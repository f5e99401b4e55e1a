#include "memos/FailureAlert.h"

namespace ondaline {

Ref<UIAlertView> failureAlert;

void showFailureAlert(const std::string& title, const std::string& message) {
    NSLog("%@: %@", make<NSString>(title), make<NSString>(message));
    failureAlert = make<UIAlertView>(title, message, nullptr, "OK", std::vector<std::string>{});
    failureAlert->show();
}

void reportEntriesKept(const NSString* memo, const NSError* error) {
    showFailureAlert(
        "Cannot Clear Reminder",
        "\"" + (memo ? memo->string() : std::string()) +
            "\" is deleted, but its reminder could not be removed from the lists: " +
            (error ? error->localizedDescriptionText() : std::string("unknown error")) + ".");
}

} // namespace ondaline
