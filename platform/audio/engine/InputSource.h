// Where a recorder's samples come from.
//
// A source is pulled, never pushed: the recorder asks for the next n samples at the pace it
// chooses. Under the simulated clock it asks for exactly the samples the elapsed clock time covers
// and a synthetic source always delivers all of them; a live source (the microphone) hands over
// what has arrived so far and may return fewer. Samples follow the engine conventions in Pcm.h.
//
// While nobody listens, time still moves the source on (a level script is at its third step three
// steps later, whoever starts recording then), but its samples are not made: `skip` moves it to
// where reading that many samples would have left it, at a cost that does not grow with the span
// (a year of silence in front of a tone costs what a millisecond does).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace audio {

class InputSource {
public:
    virtual ~InputSource() = default;

    // Writes up to n samples to out and returns how many were written.
    virtual std::size_t read(float* out, std::size_t n) = 0;

    // True when the samples arrive in real time (so read may return fewer than asked).
    virtual bool live() const { return false; }

    // Moves on by n samples without making them, to where read(n) would have left the source.
    // Every synthetic source jumps there at once; this fallback, for a source that cannot,
    // reads and drops them.
    virtual void skip(std::uint64_t n) {
        float scratch[1024];
        while (n > 0) {
            const std::size_t chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(n, std::size(scratch)));
            if (read(scratch, chunk) == 0) return;
            n -= chunk;
        }
    }
};

} // namespace audio
