// Where played audio goes, and the record of what was played when.
//
// The engine has no clock: the caller passes the time of every start and stop (the simulated
// device's clock), and the sink keeps a log of playbacks in those terms so that tests and the
// simulated device can ask what was audible at any moment. start() and stop() keep the log and
// then hand the audio to the concrete sink (NullSink discards it, SdlSink plays it). Playbacks
// may overlap; a real phone mixes them, and so does SdlSink.
#pragma once

#include "platform/audio/engine/Pcm.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace audio {

// Identifies one playback; ids start at 1 and are never reused by a sink.
using PlaybackId = std::uint64_t;

struct PlaybackRecord {
    PlaybackId id = 0;
    std::string what;                // the caller's label, usually the file played
    double startTime = 0;            // caller's clock, seconds
    double duration = 0;             // length of the audio, seconds
    std::optional<double> stoppedAt; // set when stopped before the audio ran out

    bool stoppedEarly() const { return stoppedAt.has_value(); }
    // When the playback ended or will end.
    double endTime() const { return stoppedAt ? *stoppedAt : startTime + duration; }
    bool playingAt(double time) const { return time >= startTime && time < endTime(); }
};

class OutputSink {
public:
    virtual ~OutputSink() = default;

    // Starts playing pcm at startTime and returns the playback's id.
    PlaybackId start(const PcmBuffer& pcm, std::string what, double startTime);

    // Stops a playback at `time`. Returns true when it was still playing then (it is recorded as
    // stopped early); false for an unknown id or one that had already ended or been stopped.
    // A stop before the playback's start time counts as a stop at its start.
    bool stop(PlaybackId id, double time);

    // The playbacks audible at `time`, oldest first.
    std::vector<PlaybackRecord> playingAt(double time) const;

    // Every playback so far, in the order they started.
    const std::vector<PlaybackRecord>& playbacks() const { return log_; }
    const PlaybackRecord* find(PlaybackId id) const;

protected:
    // The device side; the log is already updated when these run.
    virtual void onStart(PlaybackId id, const PcmBuffer& pcm) = 0;
    virtual void onStop(PlaybackId id) = 0;

private:
    std::vector<PlaybackRecord> log_;
};

} // namespace audio
