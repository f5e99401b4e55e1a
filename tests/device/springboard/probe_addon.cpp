// A stand-in add-on for the host's tests: loaded by the springboard like libOndaline.so, it hooks
// a few host methods in its module initialiser and writes every call it sees to the system log
// ("probe: ..."), so a test can read the order in which the host sends its messages, including
// those sent during boot. Its static state shows whether a respring really unloaded it.
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/Substrate.h"

#include <string>

namespace {

int loads = 0; // fresh at every load when the library is really unloaded in between

void note(const std::string& text) {
    foundation::SystemLog::shared().write("probe: " + text);
}

void (*previousLoadView)(id, SEL) = nullptr;
void loadView(id self, SEL cmd) {
    note("loadView");
    previousLoadView(self, cmd);
}
void (*previousDisplayOn)(id, SEL) = nullptr;
void displayOn(id self, SEL cmd) {
    note("_handleDisplayTurnedOn");
    previousDisplayOn(self, cmd);
}
void (*previousMoveToWindow)(id, SEL) = nullptr;
void moveToWindow(id self, SEL cmd) {
    note("didMoveToWindow");
    previousMoveToWindow(self, cmd);
}
void (*previousLayout)(id, SEL) = nullptr;
void layout(id self, SEL cmd) {
    note("layoutSubviews");
    previousLayout(self, cmd);
}
void (*previousSetPage)(id, SEL, std::int64_t) = nullptr;
void setPage(id self, SEL cmd, std::int64_t page) {
    note("_setCurrentPage: " + std::to_string(page));
    previousSetPage(self, cmd, page);
}

struct Unloaded {
    ~Unloaded() { note("unloaded"); }
} unloaded;

__attribute__((constructor)) void install() {
    note("installed, load " + std::to_string(++loads));
    Class controller = objc_getClass("SBLockScreenViewController");
    MSHookMessageEx(controller, rt::sel("loadView"), loadView, &previousLoadView);
    MSHookMessageEx(controller, rt::sel("_handleDisplayTurnedOn"), displayOn, &previousDisplayOn);
    Class view = objc_getClass("SBLockScreenView");
    MSHookMessageEx(view, rt::sel("didMoveToWindow"), moveToWindow, &previousMoveToWindow);
    MSHookMessageEx(view, rt::sel("layoutSubviews"), layout, &previousLayout);
    MSHookMessageEx(view, rt::sel("_setCurrentPage:"), setPage, &previousSetPage);
}

} // namespace
