// The form flags: which visualizer forms are built and animated.
//
// The flags only accumulate between two window changes of the lock-screen view: the update sets
// the flag of the form named by the "form" setting and never clears one, so changing the setting
// while the lock screen stays up runs both forms until the next window change resets them all.
#pragma once

#include "settings/FormList.h"

namespace ondaline {

// The flag of one form.
bool& formFlag(Form form);

// Sets the flag whose form name equals the "form" setting, as `preferences` holds it now.
// "random" matches no name: the creation pass picks its form itself.
void updateFormFlags();
// When the "form" setting is "random": sets the flag of the form at a random index of the pane's
// order (kRandomPickOrder); the creation pass runs it once per window.
void updateRandomFormFlag();
// Clears all eight flags (the window change).
void resetFormFlags();

} // namespace ondaline
