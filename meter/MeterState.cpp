#include "meter/MeterState.h"

#include "settings/Preferences.h"

namespace ondaline {

Ref<AVAudioRecorder> recorder;
Ref<NSTimer> peakChecker;
float meter = 0.0f;
Ref<AVAudioSession> audioSession;
bool stopForNoti = false;
std::int32_t homeScreen = 0;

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
    recorder = AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(kMeteringFilePath),
                                            recorderSettings(), &error);
}

void setUpAudioSession() {
    audioSession = AVAudioSession::sharedInstance();
    Ref<NSError> error; // not looked at
    if (prefBool("visualizer"))
        audioSession->setCategory(AVAudioSessionCategoryPlayAndRecord,
                                  AVAudioSessionCategoryOptionMixWithOthers |
                                      AVAudioSessionCategoryOptionDefaultToSpeaker,
                                  &error);
    else
        audioSession->setCategory(AVAudioSessionCategorySoloAmbient, 0, &error);
}

void startMetering(id target) {
    rt::send(recorder, &AVAudioRecorder::prepareToRecord);
    rt::send(recorder, &AVAudioRecorder::setMeteringEnabled, true);
    rt::send(recorder, &AVAudioRecorder::record);
    // Without this, a start while no recorder could be made (no microphone, no folder) would leave
    // the earlier repeating timer firing for ever, and ticks would multiply with every start.
    rt::send(peakChecker, &NSTimer::invalidate);
    peakChecker = NSTimer::scheduledTimerWithTimeInterval(kTickInterval, target,
                                                          rt::sel("checkPeak"), nullptr, true);
    audioSession.reset();
}

void stopIfRecording(AVAudioRecorder* rec, NSTimer* timer) {
    if (!rec || !rec->isRecording()) return;
    if (timer) timer->invalidate();
    rec->stop();
}

} // namespace ondaline
