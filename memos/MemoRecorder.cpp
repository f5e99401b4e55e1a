#include "memos/MemoRecorder.h"

namespace ondaline {

Ref<AVAudioRecorder> recorder2;
Ref<NSTimer> peakChecker2;

} // namespace ondaline
