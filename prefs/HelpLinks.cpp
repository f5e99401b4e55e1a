// The link cells of the pane: each shows one of the help pages shipped with the bundle, in the
// bundle's folder "help/" (see the preference framework's PaneBundle.h).
#include "prefs/ListController.h"

#include "platform/foundation/NSString.h"

namespace ondaline_prefs {

namespace {
constexpr const char* kHelpFolder = "help";

void showHelpPage(id self, const char* page) {
    Ref<NSString> path =
        msgSend<Ref<NSString>>(self, "pathForResource:ofType:inDirectory:", make<NSString>(page),
                               make<NSString>("md"), make<NSString>(kHelpFolder));
    // A missing page arrives as no document, which the framework reports.
    msgSend(self, "presentDocumentAtPath:", path);
}
} // namespace

void showUsage(id self, SEL) {
    showHelpPage(self, "usage");
}
void showForms(id self, SEL) {
    showHelpPage(self, "forms");
}
void showMemos(id self, SEL) {
    showHelpPage(self, "memos");
}
void showAbout(id self, SEL) {
    showHelpPage(self, "about");
}

} // namespace ondaline_prefs
