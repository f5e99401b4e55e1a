// Where a recorder's samples come from.
//
// A source is pulled, never pushed: the recorder asks for the next n samples at the pace it
// chooses. Under the simulated clock it asks for exactly the samples the elapsed clock time covers
// and a synthetic source always delivers all of them; a live source (the microphone) hands over
// what has arrived so far and may return fewer. Samples follow the engine conventions in Pcm.h.
#pragma once

#include <cstddef>

namespace audio {

class InputSource {
public:
    virtual ~InputSource() = default;

    // Writes up to n samples to out and returns how many were written.
    virtual std::size_t read(float* out, std::size_t n) = 0;

    // True when the samples arrive in real time (so read may return fewer than asked).
    virtual bool live() const { return false; }
};

} // namespace audio
