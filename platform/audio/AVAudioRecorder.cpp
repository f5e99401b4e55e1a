#include "platform/audio/AVAudioRecorder.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioError.h"
#include "platform/audio/ConstantString.h"
#include "platform/audio/engine/AacFileWriter.h"
#include "platform/audio/engine/BackgroundEncoder.h"
#include "platform/audio/engine/LevelMeter.h"
#include "platform/audio/RecorderSettings.h"
#include "platform/media/FragmentedMp4.h"

#include <cstring>
#include <optional>

RT_DEFINE_CLASS(AVAudioRecorder, NSObject)

NSString* const AVSampleRateKey = audio::constantString("AVSampleRateKey");
NSString* const AVFormatIDKey = audio::constantString("AVFormatIDKey");
NSString* const AVNumberOfChannelsKey = audio::constantString("AVNumberOfChannelsKey");
NSString* const AVEncoderAudioQualityKey = audio::constantString("AVEncoderAudioQualityKey");

namespace audio {

// One recorder's file, meter and place among the microphone's listeners.
class RecorderEngine {
public:
    RecorderEngine(Ref<NSURL> url, std::string hostPath, AacSettings settings, AacFileWriter writer)
        : url_(std::move(url)), hostPath_(std::move(hostPath)), settings_(settings),
          writer_(std::move(writer)) {
        meter_.setEnabled(false); // the phone's recorders start with metering off
    }
    ~RecorderEngine() { stop(); }
    RecorderEngine(const RecorderEngine&) = delete;
    RecorderEngine& operator=(const RecorderEngine&) = delete;

    NSURL* url() const { return url_.get(); }
    bool recording() const { return recording_; }
    LevelMeter& meter() { return meter_; }
    const LevelMeter& meter() const { return meter_; }
    int channels() const { return settings_.channels; }

    bool record() {
        if (recording_) return true;
        if (!writer_ || writer_->finished()) {
            // A new recording to the same URL replaces the finished file, and takes the path
            // from every other recorder on it.
            writer_.reset();
            claimPath(this);
            auto writer = AacFileWriter::create(hostPath_, settings_);
            if (!writer) {
                log("cannot record to " + url_->pathText() + ": " + writer.error());
                return false;
            }
            writer_.emplace(std::move(writer).value());
        }
        // The file is encoded off the main thread from here on; see BackgroundEncoder.
        encoder_ = std::make_unique<BackgroundEncoder>(std::move(*writer_));
        writer_.reset();
        recordingError_.reset();
        Microphone& mic = AudioDevice::shared().microphone();
        // Samples before now belong to no recording: hand them out before joining.
        mic.advanceToNow();
        recorded_ = 0;
        token_ = mic.addListener([this](const float* s, std::size_t n) { take(s, n); });
        recording_ = true;
        return true;
    }

    void stop() {
        if (!recording_) return;
        Microphone& mic = AudioDevice::shared().microphone();
        mic.advanceToNow(); // everything up to this moment belongs in the file
        mic.removeListener(token_);
        recording_ = false;
        finishFile();
    }

    // Another recorder is about to open this recorder's path: this one lets go of it first, so
    // that its ending and stop-time rewrite never land on the newer recorder's file, and no
    // recorder writes on into a file that the rewrite has unlinked. An idle recorder finishes the
    // file it made ready; a recording one finishes its file here and records on without one
    // (its meter goes on; recording again takes the path back).
    void yieldPath() {
        if (recording_) {
            finishFile();
            return;
        }
        if (!writer_ || writer_->finished()) return;
        if (foundation::Status s = writer_->finish(); !s)
            log("finishing " + url_->pathText() + " failed: " + s.error());
    }

    // Every other live recorder on the path of `claimer` lets go of it (yieldPath).
    static void claimPath(RecorderEngine* claimer);

    const std::string& hostPath() const { return hostPath_; }
    NSError* recordingError() const { return recordingError_.get(); }

    void updateMeters() {
        if (recording_) AudioDevice::shared().microphone().advanceToNow();
        meter_.refresh();
    }

    double currentTime() {
        if (!recording_) return 0;
        AudioDevice::shared().microphone().advanceToNow();
        return static_cast<double>(recorded_) / kSampleRate;
    }

private:
    void take(const float* samples, std::size_t n) {
        recorded_ += n;
        meter_.feed(samples, n);
        // A write that fails is reported once, at the end of the recording; the meter keeps
        // working meanwhile, as the lock screen depends on it.
        if (encoder_) encoder_->write(samples, n);
    }

    // Ends the recording's file: its ending, the rewrite with the index in front. A failure is
    // logged; one that cut the recording short (the disk filled or turned read-only while it
    // recorded) is also kept as the recording's error.
    void finishFile() {
        if (!encoder_) return;
        foundation::Status s = encoder_->finish();
        encoder_.reset();
        if (const int cut = media::mp4::takeWriteFailure(hostPath_); cut != 0)
            recordingError_ = make<NSError>(
                NSOSStatusErrorDomain, kAudioFileUnspecifiedError,
                "recording to " + url_->pathText() + " was cut short: " + std::strerror(cut), cut);
        if (!s) log("recording to " + url_->pathText() + " failed: " + s.error());
    }

    static void log(const std::string& text) {
        foundation::SystemLog::shared().write("AVAudioRecorder: " + text);
    }

    Ref<NSURL> url_;
    std::string hostPath_;
    AacSettings settings_;
    std::optional<AacFileWriter> writer_;        // the file made ready, before it records
    std::unique_ptr<BackgroundEncoder> encoder_; // the recording in progress
    LevelMeter meter_;
    bool recording_ = false;
    Microphone::ListenerToken token_ = 0;
    std::uint64_t recorded_ = 0; // samples in the current recording
    Ref<NSError> recordingError_; // what cut the last recording short, if anything
};

} // namespace audio

namespace audio {

void RecorderEngine::claimPath(RecorderEngine* claimer) {
    for (const Ref<AVAudioRecorder>& other : AudioDevice::shared().liveRecorders())
        if (other->engine_ && other->engine_.get() != claimer &&
            other->engine_->hostPath() == claimer->hostPath())
            other->engine_->yieldPath();
}

} // namespace audio

AVAudioRecorder::AVAudioRecorder() = default;

AVAudioRecorder::~AVAudioRecorder() = default; // the engine stops and finishes the file

Ref<AVAudioRecorder> AVAudioRecorder::initWithURL(NSURL* url, NSDictionary* settings,
                                                  Ref<NSError>* error) {
    using namespace audio;
    if (!url) {
        NSError::report(error, audioError(kAudioParameterError, "the recorder needs a file URL"));
        return nullptr;
    }
    auto aac = readRecorderSettings(settings);
    if (!aac) {
        NSError::report(error, audioError(kAudioFormatUnsupportedDataFormatError, aac.error()));
        return nullptr;
    }
    // The newest recorder on a path owns it: every other one lets go of it before the file is
    // made anew (RecorderEngine::yieldPath).
    const std::string hostPath = foundation::DeviceRoot::resolve(url->pathText()).string();
    for (const Ref<AVAudioRecorder>& other : AudioDevice::shared().liveRecorders())
        if (other->engine_ && other->engine_->hostPath() == hostPath) other->engine_->yieldPath();
    auto writer = AacFileWriter::create(hostPath, *aac);
    if (!writer) {
        NSError::report(error,
                        audioError(kAudioFileUnspecifiedError,
                                   "cannot create " + url->pathText() + ": " + writer.error()));
        return nullptr;
    }
    Ref<AVAudioRecorder> recorder = make<AVAudioRecorder>();
    recorder->engine_ = std::make_unique<RecorderEngine>(Ref<NSURL>(url), hostPath, *aac,
                                                         std::move(writer).value());
    AudioDevice::shared().track(recorder.get());
    return recorder;
}

bool AVAudioRecorder::prepareToRecord() {
    return engine_ != nullptr;
}

void AVAudioRecorder::setMeteringEnabled(bool enabled) {
    if (engine_) engine_->meter().setEnabled(enabled);
}

bool AVAudioRecorder::isMeteringEnabled() const {
    return engine_ && engine_->meter().enabled();
}

bool AVAudioRecorder::record() {
    return engine_ && engine_->record();
}

bool AVAudioRecorder::isRecording() const {
    return engine_ && engine_->recording();
}

void AVAudioRecorder::stop() {
    if (engine_) engine_->stop();
}

void AVAudioRecorder::updateMeters() {
    if (engine_) engine_->updateMeters();
}

float AVAudioRecorder::averagePowerForChannel(std::uint64_t channel) const {
    if (!engine_ || channel >= static_cast<std::uint64_t>(engine_->channels()))
        return static_cast<float>(audio::kMinDbfs);
    return static_cast<float>(engine_->meter().averageDb());
}

float AVAudioRecorder::peakPowerForChannel(std::uint64_t channel) const {
    if (!engine_ || channel >= static_cast<std::uint64_t>(engine_->channels()))
        return static_cast<float>(audio::kMinDbfs);
    return static_cast<float>(engine_->meter().peakDb());
}

NSURL* AVAudioRecorder::url() const {
    return engine_ ? engine_->url() : nullptr;
}

double AVAudioRecorder::currentTime() const {
    return engine_ ? engine_->currentTime() : 0;
}

NSError* AVAudioRecorder::recordingError() const {
    return engine_ ? engine_->recordingError() : nullptr;
}
