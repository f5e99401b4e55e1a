/*
 * Defines the shared lifecycle flags, all false at program load.
 */
#include "memos/StateFlags.h"

namespace ondaline {

bool initialized = false;
bool showingPicker = false;
bool rebooted = false;
bool startingRecording = false;
bool inTimerPicker = false;

} // namespace ondaline
