/*
 * Feeds the form tick the memo recorder and the container's size, read afresh each time.
 */
#include "memos/RecordingAnimation.h"

#include "lockscreen/LockScreenViews.h"
#include "memos/MemoRecorder.h"
#include "meter/Forms.h"

namespace ondaline {

void checkPeak2(id, SEL) {
    runFormTick(memoRecorder, rt::send(lockScreenViews.elementContainer, &UIView::frame).size);
}

} // namespace ondaline
