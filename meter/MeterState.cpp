/*
 * Owns the metering recorder and the held reference to the audio session. The recorder has to be
 * created before metering starts, because starting uses whatever recorder is present and makes
 * none itself.
 */
#include "meter/MeterState.h"

#include "settings/Preferences.h"

namespace ondaline {

LevelRecorder meteringRecorder;

namespace {
Ref<AVAudioSession> audioSession;
} // namespace

AVAudioSession* heldAudioSession() {
    return audioSession.get();
}
void releaseAudioSession() {
    audioSession.reset();
}

Ref<NSMutableDictionary> recorderSettings() {
    Ref<NSMutableDictionary> s = make<NSMutableDictionary>();
    s->setObject(NSNumber::numberWithFloat(44100.0f), AVSampleRateKey);
    s->setObject(NSNumber::numberWithInteger(kAudioFormatMPEG4AAC), AVFormatIDKey);
    s->setObject(NSNumber::numberWithInteger(0), AVNumberOfChannelsKey);
    s->setObject(NSNumber::numberWithInteger(0), AVEncoderAudioQualityKey);
    return s;
}

void createMeteringRecorder() {
    Ref<NSError> error; // not looked at
    // The new recorder is made before the assignment drops the old one. During that call
    // initWithURL makes a live recorder on the same path finish its file, so the old one's ending
    // can't land in the new file.
    meteringRecorder.recorder = AVAudioRecorder::initWithURL(
        NSURL::fileURLWithPath(kMeteringFilePath), recorderSettings(), &error);
}

void setUpAudioSession() {
    audioSession = AVAudioSession::sharedInstance();
    Ref<NSError> error; // not looked at
    // Read on each call, so a changed setting takes effect at the next set-up.
    if (prefBool("visualizer"))
        audioSession->setCategory(AVAudioSessionCategoryPlayAndRecord,
                                  AVAudioSessionCategoryOptionMixWithOthers |
                                      AVAudioSessionCategoryOptionDefaultToSpeaker,
                                  &error);
    else
        audioSession->setCategory(AVAudioSessionCategorySoloAmbient, 0, &error);
}

void startMetering(id target) {
    meteringRecorder.startTicking(target, "checkPeak");
    audioSession.reset();
}

} // namespace ondaline
