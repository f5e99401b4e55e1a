/*
 * Owns the microphone and the output sink, and keeps weak lists of recorders and players so that
 * it can report on them and stop them without keeping them alive. Recorders and players enter the
 * lists through track when they are made, and dead entries are dropped whenever a list is next
 * used for tracking or reporting. A reset stops them first and only then clears the microphone and
 * session they depend on.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AVAudioPlayer.h"
#include "platform/audio/AVAudioRecorder.h"
#include "platform/audio/AVAudioSession.h"
#include "platform/audio/engine/NullSink.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace audio {

namespace {
// The walks below use the pointers without a null check, so they rely on this having run just
// before.
template <class T> void prune(std::vector<Weak<T>>& list) {
    std::erase_if(list, [](const Weak<T>& w) { return !w; });
}
} // namespace

AudioDevice& AudioDevice::shared() {
    // Never destroyed; see the header.
    static AudioDevice* device = new AudioDevice;
    return *device;
}

AudioDevice::AudioDevice() : sink_(std::make_shared<NullSink>()) {
    // The observer captures this and is not removed, which relies on the device living as long as
    // the process.
    NSRunLoop::mainRunLoop()->addEndOfTurnObserver([this] { microphone_.advanceToNow(); });
}

AudioDevice::~AudioDevice() = default;

// The sink is never null, since outputSink dereferences it unchecked.
void AudioDevice::setOutputSink(std::unique_ptr<OutputSink> sink) {
    if (sink)
        sink_ = std::move(sink);
    else
        sink_ = std::make_shared<NullSink>();
}

void AudioDevice::track(AVAudioRecorder* recorder) {
    prune(recorders_);
    if (recorder) recorders_.emplace_back(recorder);
}

void AudioDevice::track(AVAudioPlayer* player) {
    prune(players_);
    if (player) players_.emplace_back(player);
}

std::vector<Ref<AVAudioRecorder>> AudioDevice::liveRecorders() {
    prune(recorders_);
    std::vector<Ref<AVAudioRecorder>> out;
    for (const auto& w : recorders_)
        out.emplace_back(w.get());
    return out;
}

std::vector<RecorderStatus> AudioDevice::recorders() {
    prune(recorders_);
    std::vector<RecorderStatus> out;
    for (const auto& weak : recorders_) {
        AVAudioRecorder* r = weak.get();
        RecorderStatus s;
        if (NSURL* url = r->url()) s.path = url->pathText();
        s.recording = r->isRecording();
        s.metering = r->isMeteringEnabled();
        // For a running recorder this advances the microphone to now, so taking a status also
        // feeds its listeners. The powers read next still date from the last updateMeters.
        s.currentTime = r->currentTime();
        s.averagePower = r->averagePowerForChannel(0);
        s.peakPower = r->peakPowerForChannel(0);
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<PlayerStatus> AudioDevice::players() {
    prune(players_);
    std::vector<PlayerStatus> out;
    for (const auto& weak : players_) {
        AVAudioPlayer* p = weak.get();
        // A sound that has run out shows as not playing at position 0, because the engine rewinds
        // it when asked.
        out.push_back({p->playbackLabel(), p->isPlaying(), p->currentTime(), p->duration()});
    }
    return out;
}

void AudioDevice::reset() {
    // Strong references for the duration: stopping must not be what frees an object mid-walk.
    std::vector<Ref<AVAudioRecorder>> recorders = liveRecorders();
    std::vector<Ref<AVAudioPlayer>> players;
    // Unlike the recorders, this list has not been pruned yet, hence the check.
    for (const auto& w : players_)
        if (w) players.emplace_back(w.get());
    // Must precede the microphone's reset: stopping pulls the samples up to now into the file, and
    // a fresh timeline would lose them.
    for (const auto& r : recorders)
        r->stop();
    for (const auto& p : players)
        p->stop();
    microphone_.reset();
    AVAudioSession::sharedInstance()->reset();
    prune(recorders_);
    prune(players_);
}

} // namespace audio
