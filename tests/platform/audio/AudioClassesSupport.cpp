/*
 * Runs the audio classes on virtual time: the fixture starts the main run loop's clock at kStart,
 * gives the shared device a NullSink and a null microphone source, and resets both device and run
 * loop when it ends. A Ticker links a run-loop timer to a C++ function through a class built at
 * run time, whose method finds the function by the object's own address. Recording relies on both,
 * since meters refresh only while the loop is run.
 */
#include "AudioClassesSupport.h"

#include "platform/audio/engine/NullSink.h"

#include <map>

namespace audio::test {

namespace {
// The body the tick target runs; one timer per object, found through a map keyed by target.
std::map<NSObject*, std::function<void()>>& tickBodies() {
    static std::map<NSObject*, std::function<void()>> bodies;
    return bodies;
}

Class tickTargetClass() {
    // Built once, because the runtime accepts a class name for registration only once.
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSObject::nativeClass(), "AudioTestTickTarget");
        class_addMethod(c, rt::sel("tick"), rt::imp(+[](id self, SEL) {
                            auto it = tickBodies().find(self);
                            if (it != tickBodies().end()) it->second();
                        }),
                        "v@:");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}
} // namespace

Ref<NSDictionary> lockScreenSettings(std::int64_t quality) {
    Ref<NSMutableDictionary> s = make<NSMutableDictionary>();
    s->setObject(NSNumber::numberWithFloat(44100.0f), AVSampleRateKey);
    s->setObject(NSNumber::numberWithInteger(kAudioFormatMPEG4AAC), AVFormatIDKey);
    s->setObject(NSNumber::numberWithInteger(0), AVNumberOfChannelsKey);
    s->setObject(NSNumber::numberWithInteger(quality), AVEncoderAudioQualityKey);
    return s;
}

Ticker::Ticker(double interval, std::function<void()> body)
    : target_(class_createInstance(tickTargetClass())) {
    // Stored before the timer exists, so that a tick always finds its body.
    tickBodies()[target_.get()] = std::move(body);
    timer_ =
        NSTimer::scheduledTimerWithTimeInterval(interval, target_, rt::sel("tick"), nullptr, true);
}

Ticker::~Ticker() {
    // The timer stops first; the entry must then go while target_ still holds the object, or a
    // later object at the same address could inherit this body.
    timer_->invalidate();
    tickBodies().erase(target_.get());
}

AudioClassesTest::AudioClassesTest() {
    NSRunLoop::mainRunLoop()->useVirtualClock(kStart);
    AudioDevice::shared().setOutputSink(std::make_unique<NullSink>());
    mic().setSource(nullptr, "silence");
}

AudioClassesTest::~AudioClassesTest() {
    AudioDevice::shared().reset();
    NSRunLoop::mainRunLoop()->reset();
}

Ref<AVAudioRecorder> AudioClassesTest::recorderAt(const std::string& phonePath,
                                                  Ref<NSDictionary> settings) {
    Ref<NSError> error;
    Ref<AVAudioRecorder> r =
        AVAudioRecorder::initWithURL(NSURL::fileURLWithPath(phonePath), settings, &error);
    EXPECT_TRUE(r) << (error ? error->description() : "no error");
    return r;
}

void AudioClassesTest::recordFor(AVAudioRecorder* recorder, double seconds) {
    recorder->setMeteringEnabled(true);
    ASSERT_TRUE(recorder->record());
    // The body holds a raw recorder pointer, so the ticker is local and its timer ends with this
    // call.
    Ticker tick(kTick, [recorder] { recorder->updateMeters(); });
    runFor(seconds);
}

} // namespace audio::test
