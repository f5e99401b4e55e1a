// A sink that plays nothing and only keeps the playback log, for tests and for a simulated
// device without speakers.
#pragma once

#include "platform/audio/engine/OutputSink.h"

namespace audio {

class NullSink final : public OutputSink {
protected:
    void onStart(PlaybackId, const PcmBuffer&) override {}
    void onStop(PlaybackId) override {}
};

} // namespace audio
