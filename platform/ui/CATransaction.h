// The phone's name for committing what is displayed now instead of at the end of the turn.
#pragma once

#include "platform/ui/DisplayCommit.h"

class CATransaction {
public:
    // Runs the display commit at once (DisplayCommit::commit).
    static void flush() { DisplayCommit::commit(); }
};
