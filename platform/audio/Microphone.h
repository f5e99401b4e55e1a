// The device's one microphone: an input source on a timeline kept against the run loop's clock.
//
// The device chooses where the microphone's sound comes from (a synthetic source, a file, the live
// capture device); recorders, and anything else that wants the sound, register as listeners. Time
// moves only when the microphone is advanced to a clock time: it then pulls from the source exactly
// the samples that the clock time since the anchor covers, round((t - t0) * 44100) minus what was
// already pulled, so slices of any length add up to the clock with no drift over hours. A live
// source instead hands over whatever the capture delivered. Every block pulled goes to every
// listener in turn, so listeners registered at the same time see the same samples.
//
// The source runs whether or not anyone listens: a level script set at boot is at its third step
// three steps later, whoever starts recording then. Samples are made only for the spans someone
// listens to, though: without a listener the source is moved on (InputSource::skip) at a cost that
// does not grow with the span, so a clock set a year ahead costs nothing. The timeline starts (is anchored) at the first
// advance after the microphone is made, reset, or given a new source; a clock that goes backwards
// (a test restarting the virtual clock) re-anchors it rather than pulling a negative span.
// Everything here runs on the main thread.
#pragma once

#include "platform/audio/engine/InputSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class Microphone {
public:
    using Listener = std::function<void(const float* samples, std::size_t count)>;
    using ListenerToken = std::uint64_t;

    // The microphone hears silence until the device chooses a source.
    Microphone();
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // Replaces the source from the current clock time on: the old source is first advanced to
    // now (its samples up to now still reach the listeners), then the new one starts. A null
    // source means silence. `description` names it for the device's state ("tone 440 Hz -20 dB").
    void setSource(std::unique_ptr<InputSource> source, std::string description);
    [[nodiscard]] const std::string& sourceDescription() const { return description_; }
    [[nodiscard]] bool live() const { return source_->live(); }

    // Pulls the samples up to `clockTime` and hands them to the listeners.
    void advanceTo(double clockTime);
    // advanceTo the run loop's clock.
    void advanceToNow();

    // A listener hears every sample pulled after it was added. Removing one is safe at any time,
    // also from inside a listener; a removed listener is never called again.
    ListenerToken addListener(Listener listener);
    void removeListener(ListenerToken token);
    [[nodiscard]] std::size_t listenerCount() const;

    // Samples pulled from the sources since the microphone was made or reset: the span of the
    // timeline, listened to or not.
    [[nodiscard]] std::uint64_t samplesPulled() const { return total_; }
    // Of those, the samples the sources made and handed to listeners (the rest were skipped).
    [[nodiscard]] std::uint64_t samplesMade() const { return made_; }

    // Back to silence on a fresh timeline (a reboot). Listeners stay registered.
    void reset();

private:
    void deliver(const float* samples, std::size_t count);
    void pullLive();
    void pullTimed(double clockTime);

    std::unique_ptr<InputSource> source_;
    std::string description_;

    bool anchored_ = false;
    double anchor_ = 0;        // clock time of the timeline's start
    std::uint64_t pulled_ = 0; // samples pulled since the anchor
    std::uint64_t total_ = 0;  // samples pulled since made or reset
    std::uint64_t made_ = 0;   // of those, read from the source for listeners
    bool advancing_ = false;   // a listener that advances the microphone must not recurse

    struct Entry {
        ListenerToken token;
        Listener listener; // empty once removed while a block was being delivered
    };
    std::vector<Entry> listeners_;
    ListenerToken nextToken_ = 1;
    int delivering_ = 0;
    std::vector<float> block_;
};

} // namespace audio
