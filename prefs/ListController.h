// The pane's controller, OndalinePreferencesListController: a run-time subclass of the preference
// framework's PSListController whose methods are the functions below, registered by the module
// initialiser (ModuleInit.cpp). Each has the C++ signature of its type encoding.
#pragma once

#include "platform/runtime/Runtime.h"

#include <cstdint>

namespace ondaline_prefs {

inline constexpr const char* kControllerClassName = "OndalinePreferencesListController";

// The list from the specifier file "OndalinePreferences", loaded once and kept. "@@:"
Ref<NSObject> specifiers(id self, SEL cmd);
// Only the base class's loadView. "v@:"
void loadView(id self, SEL cmd);
// Restarts the user-interface server, and with it the lock-screen host. "v@:"
void respring(id self, SEL cmd);
// The "On/Off" switch changed. "v@:@@"
void setSomethingHere(id self, SEL cmd, id value, id specifier);
// The "Only With Music Controls" switch changed. "v@:@@"
void switchOff(id self, SEL cmd, id value, id specifier2);
// One of the pane's alerts was answered. "v@:@q"
void alertViewClickedButtonAtIndex(id self, SEL cmd, id alertView, std::int64_t buttonIndex);

// The link cells: each shows one help page of the bundle. "v@:"
void showUsage(id self, SEL cmd);
void showForms(id self, SEL cmd);
void showMemos(id self, SEL cmd);
void showAbout(id self, SEL cmd);

} // namespace ondaline_prefs
