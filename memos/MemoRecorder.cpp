#include "memos/MemoRecorder.h"

namespace ondaline {

LevelRecorder memoRecorder;

} // namespace ondaline
