#include "platform/audio/Microphone.h"

#include "platform/audio/engine/Pcm.h"
#include "platform/audio/engine/SilenceSource.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace audio {

namespace {
// Samples pulled and delivered at a time: about 93 ms, so a long jump of the clock is handed over
// in pieces of bounded size instead of one buffer the length of the jump.
constexpr std::size_t kBlockSamples = 4096;
} // namespace

Microphone::Microphone()
    : source_(std::make_unique<SilenceSource>()), description_("silence"), block_(kBlockSamples) {}

Microphone::~Microphone() = default;

void Microphone::setSource(std::unique_ptr<InputSource> source, std::string description) {
    advanceToNow();
    if (source) {
        source_ = std::move(source);
        description_ = std::move(description);
    } else {
        source_ = std::make_unique<SilenceSource>();
        description_ = description.empty() ? "silence" : std::move(description);
    }
    // The new source's first sample is the one at the current clock time.
    anchored_ = false;
    advanceToNow();
}

void Microphone::advanceToNow() {
    advanceTo(NSRunLoop::mainRunLoop()->now());
}

void Microphone::advanceTo(double clockTime) {
    if (advancing_ || !std::isfinite(clockTime)) return;
    advancing_ = true;
    if (source_->live())
        pullLive();
    else
        pullTimed(clockTime);
    advancing_ = false;
}

void Microphone::pullTimed(double clockTime) {
    if (!anchored_ || clockTime < anchor_) {
        anchored_ = true;
        anchor_ = clockTime;
        pulled_ = 0;
        return;
    }
    // Rounding the whole span from the anchor (never adding up slices) keeps the count exact.
    const auto target =
        static_cast<std::uint64_t>(std::llround((clockTime - anchor_) * kSampleRate));
    if (target < pulled_) { // earlier than the last advance, yet not before the anchor
        anchor_ = clockTime;
        pulled_ = 0;
        return;
    }
    std::uint64_t left = target - pulled_;
    pulled_ = target;
    total_ += left;
    // With nobody listening the samples are not made: the source only moves on.
    if (listenerCount() == 0) {
        source_->skip(left);
        return;
    }
    made_ += left;
    while (left > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlockSamples));
        const std::size_t got = source_->read(block_.data(), n);
        // A synthetic source always fills the request; anything short is padded so the
        // timeline stays aligned with the clock.
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(std::min(got, n)),
                  block_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
        deliver(block_.data(), n);
        left -= n;
    }
}

void Microphone::pullLive() {
    // The capture ring holds a few seconds; drain what has arrived.
    for (;;) {
        const std::size_t got = source_->read(block_.data(), kBlockSamples);
        if (got == 0) break;
        total_ += got;
        made_ += got;
        deliver(block_.data(), got);
        if (got < kBlockSamples) break;
    }
}

void Microphone::deliver(const float* samples, std::size_t count) {
    ++delivering_;
    // Indexes, not iterators: a listener may add another listener while we walk the list.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (!listeners_[i].listener) continue;
        Listener call = listeners_[i].listener; // a copy survives its own removal
        call(samples, count);
    }
    if (--delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
}

Microphone::ListenerToken Microphone::addListener(Listener listener) {
    const ListenerToken token = nextToken_++;
    if (listener) listeners_.push_back({token, std::move(listener)});
    return token;
}

void Microphone::removeListener(ListenerToken token) {
    for (auto& e : listeners_)
        if (e.token == token) e.listener = nullptr;
    if (delivering_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
}

std::size_t Microphone::listenerCount() const {
    return static_cast<std::size_t>(
        std::count_if(listeners_.begin(), listeners_.end(),
                      [](const Entry& e) { return static_cast<bool>(e.listener); }));
}

void Microphone::reset() {
    source_ = std::make_unique<SilenceSource>();
    description_ = "silence";
    anchored_ = false;
    pulled_ = 0;
    total_ = 0;
    made_ = 0;
}

} // namespace audio
