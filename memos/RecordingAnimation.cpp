/*
 * Forwards each tick to runFormTick with the memo recorder and the container's current size.
 */
#include "memos/RecordingAnimation.h"

#include "memos/MemoRecorder.h"
#include "meter/Containers.h"
#include "meter/Forms.h"

namespace ondaline {

void checkPeak2(id, SEL) {
    runFormTick(memoRecorder, rt::send(elementContainer, &UIView::frame).size);
}

} // namespace ondaline
