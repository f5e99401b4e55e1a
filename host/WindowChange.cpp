#include "host/WindowChange.h"

#include "host/Lifecycle.h"
#include "lockscreen/LayoutPass.h"
#include "memos/MemoRecorder.h"
#include "meter/MeterState.h"
#include "settings/Preferences.h"

namespace ondaline {

void (*previous_SBLockScreenView_didMoveToWindow)(id, SEL) = nullptr;

void SBLockScreenView_didMoveToWindow(id self, SEL _cmd) {
    loadPreferences();
    if (lifecycleFlags.displayWentOffOnce) {
        meteringRecorder.stopIfRecording();
        memoRecorder.stopIfRecording();
    }
    tearDownVisualizer();
    previous_SBLockScreenView_didMoveToWindow(self, _cmd);
}

} // namespace ondaline
