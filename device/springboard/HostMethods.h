// The host's own method implementations, one installer per class (HostClasses.cpp calls them while
// it registers the classes). Each file adds the methods of its class with class_addMethod and the
// encodings of docs/host.md.
#pragma once

#include "platform/runtime/Runtime.h"

namespace springboard {

void addLockScreenViewControllerMethods(Class cls);
void addLockScreenViewMethods(Class cls);
void addNotificationCellMethods(Class cls);
void addNowPlayingControllerMethods(Class cls);
void addBacklightControllerMethods(Class cls);
void addCameraGrabberViewMethods(Class cls);
void addCameraControllerMethods(Class cls);
void addHintManagerMethods(Class cls);
void addBounceAnimatorMethods(Class cls);

// Adds one method; a failure is a fault of the host itself.
void addHostMethod(Class cls, const char* selector, const rt::TypedImp& imp, const char* types);

} // namespace springboard
