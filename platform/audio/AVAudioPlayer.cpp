/*
 * Plays a decoded sound through the device's output sink and works out the position from the run
 * loop's clock, without asking the sink. The data is decoded once, at creation, into an engine
 * that the public methods forward to; without an engine they answer false, zero or an empty
 * string. Starting hands the sink the samples from the kept position on, and halting turns the
 * elapsed clock time back into a position. No callback marks the end of a sound, so play, halt and
 * the state queries first settle whether it has run out.
 */
#include "platform/audio/AVAudioPlayer.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/engine/Decoder.h"

#include <algorithm>

RT_DEFINE_CLASS(AVAudioPlayer, NSObject)

namespace audio {

// One decoded sound, where it is, and its playback in the output sink while it plays.
class PlayerEngine {
public:
    PlayerEngine(PcmBuffer pcm, std::string label)
        : pcm_(std::move(pcm)), label_(std::move(label)) {}
    ~PlayerEngine() { halt(); } // a released player stops
    PlayerEngine(const PlayerEngine&) = delete;
    PlayerEngine& operator=(const PlayerEngine&) = delete;

    const std::string& label() const { return label_; }
    double duration() const { return pcm_.seconds(); }

    bool play() {
        settle();
        if (playing_) return true;
        // halt reads the clock again after settling, so the position it keeps can be the very end;
        // playing from there means starting over.
        if (position_ >= pcm_.samples.size()) position_ = 0;
        // Held weakly, so a player does not keep a replaced sink alive. The lock below succeeds
        // because the device still owns this one.
        sink_ = AudioDevice::shared().sharedOutputSink();
        startedAt_ = now();
        startPosition_ = position_;
        if (position_ == 0) {
            id_ = sink_.lock()->start(pcm_, label_, startedAt_);
        } else {
            // A resume gives the sink a copy of the tail only: at position 300 of 1000 samples,
            // the last 700.
            PcmBuffer rest;
            rest.samples.assign(pcm_.samples.begin() + static_cast<std::ptrdiff_t>(position_),
                                pcm_.samples.end());
            id_ = sink_.lock()->start(rest, label_, startedAt_);
        }
        playing_ = true;
        return true;
    }

    // Pause and stop alike: the sink's playback ends now, the position stays.
    void halt() {
        // Settling first lets a sound that has already run out rewind to 0 instead of being kept
        // at its end.
        settle();
        if (!playing_) return;
        const double t = now();
        position_ = positionAt(t);
        // The lock comes back empty when the device's sink was replaced during play; the position
        // is kept all the same.
        if (auto sink = sink_.lock()) sink->stop(id_, t);
        playing_ = false;
        sink_.reset();
    }

    bool playing() {
        settle();
        return playing_;
    }

    double currentTime() {
        settle();
        const std::size_t at = playing_ ? positionAt(now()) : position_;
        return static_cast<double>(at) / kSampleRate;
    }

private:
    static double now() { return NSRunLoop::mainRunLoop()->now(); }

    std::size_t positionAt(double t) const {
        // Started from sample 300 with 500 played since, this gives 800; the cap holds it at the
        // length once the clock has passed the end.
        const std::size_t played = secondsToSamples(t - startedAt_);
        return std::min(pcm_.samples.size(), startPosition_ + played);
    }

    // A playback that has run out by now is over; the next play starts from the beginning.
    void settle() {
        if (playing_ && positionAt(now()) >= pcm_.samples.size()) {
            playing_ = false;
            position_ = 0;
            sink_.reset();
        }
    }

    PcmBuffer pcm_;
    std::string label_;
    // Not updated during play, when the position comes from startPosition_ and the clock.
    std::size_t position_ = 0; // where the next play starts
    bool playing_ = false;
    double startedAt_ = 0;          // clock time of the current play
    std::size_t startPosition_ = 0; // sample it started from
    std::weak_ptr<OutputSink> sink_;
    PlaybackId id_ = 0;
};

} // namespace audio

AVAudioPlayer::AVAudioPlayer() = default;

AVAudioPlayer::~AVAudioPlayer() = default; // the engine stops the playback

Ref<AVAudioPlayer> AVAudioPlayer::initWithData(NSData* data, Ref<NSError>* error) {
    using namespace audio;
    if (!data) {
        NSError::report(error, audioError(kAudioParameterError, "the player needs data"));
        return nullptr;
    }
    auto decoded = decodeAudio(data->span());
    if (!decoded) {
        NSError::report(error, audioError(kAudioFileUnsupportedFileTypeError,
                                          "cannot play the data: " + decoded.error()));
        return nullptr;
    }
    std::string label = data->sourcePath().empty()
                            ? "<" + std::to_string(data->length()) + " bytes>"
                            : data->sourcePath();
    Ref<AVAudioPlayer> player = make<AVAudioPlayer>();
    player->engine_ = std::make_unique<PlayerEngine>(std::move(decoded->pcm), std::move(label));
    // The device keeps only a weak reference, so the caller's reference decides how long the
    // player lives.
    AudioDevice::shared().track(player.get());
    return player;
}

bool AVAudioPlayer::prepareToPlay() {
    // Decoding was done in initWithData, so there is nothing left to load.
    return engine_ != nullptr;
}

bool AVAudioPlayer::play() {
    return engine_ && engine_->play();
}

void AVAudioPlayer::pause() {
    if (engine_) engine_->halt();
}

void AVAudioPlayer::stop() {
    if (engine_) engine_->halt();
}

// Though const, this may change the engine: asking after the sound has run out is what marks it
// finished and rewinds it.
bool AVAudioPlayer::isPlaying() const {
    return engine_ && engine_->playing();
}

double AVAudioPlayer::duration() const {
    return engine_ ? engine_->duration() : 0;
}

double AVAudioPlayer::currentTime() const {
    return engine_ ? engine_->currentTime() : 0;
}

std::string AVAudioPlayer::playbackLabel() const {
    return engine_ ? engine_->label() : std::string();
}
