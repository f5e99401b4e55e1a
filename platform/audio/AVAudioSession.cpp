/*
 * Records the process's audio session state and accepts only the five known category names. The
 * setters and reset just store values, which callers read back through the accessors; no sound is
 * rerouted here. The shared session is made on first use and put into its boot state before anyone
 * sees it.
 */
#include "platform/audio/AVAudioSession.h"

#include "platform/audio/AudioError.h"
#include "platform/audio/ConstantString.h"

#include <array>

RT_DEFINE_CLASS(AVAudioSession, NSObject)

NSString* const AVAudioSessionCategoryPlayAndRecord =
    audio::constantString("AVAudioSessionCategoryPlayAndRecord");
NSString* const AVAudioSessionCategorySoloAmbient =
    audio::constantString("AVAudioSessionCategorySoloAmbient");
NSString* const AVAudioSessionCategoryAmbient =
    audio::constantString("AVAudioSessionCategoryAmbient");
NSString* const AVAudioSessionCategoryPlayback =
    audio::constantString("AVAudioSessionCategoryPlayback");
NSString* const AVAudioSessionCategoryRecord =
    audio::constantString("AVAudioSessionCategoryRecord");

namespace {
// The category constant with the same text, so the session always holds one of the constants.
NSString* knownCategory(const NSString* category) {
    // A null name takes the same path as an unknown one, so setCategory has a single failure case.
    if (!category) return nullptr;
    const std::array<NSString*, 5> known = {
        AVAudioSessionCategoryPlayAndRecord, AVAudioSessionCategorySoloAmbient,
        AVAudioSessionCategoryAmbient, AVAudioSessionCategoryPlayback,
        AVAudioSessionCategoryRecord};
    for (NSString* k : known)
        if (k->isEqualToString(category)) return k;
    return nullptr;
}
} // namespace

AVAudioSession* AVAudioSession::sharedInstance() {
    // Immortal and leaked, so the plain pointer stays valid until the process ends. reset reads a
    // category constant, so the first call must come after static initialisation.
    static AVAudioSession* session = [] {
        Ref<AVAudioSession> s = make<AVAudioSession>();
        rt::ObjectAccess::makeImmortal(s.get());
        s->reset();
        return s.leak();
    }();
    return session;
}

bool AVAudioSession::setCategory(NSString* category, std::uint64_t options, Ref<NSError>* error) {
    NSString* known = knownCategory(category);
    // Refusing before anything is stored leaves the previous category and options in force
    // together.
    if (!known) {
        NSError::report(error, audio::audioError(audio::kAudioParameterError,
                                                 "unknown audio session category " +
                                                     (category ? category->string() : "(null)")));
        return false;
    }
    category_ = known;
    // Replaces the earlier options rather than adding to them, and keeps the bits unchecked:
    // mixing (1) with default to speaker (8) is stored as 9.
    options_ = options;
    return true;
}

// Activation cannot fail here, so the error argument is left untouched.
bool AVAudioSession::setActive(bool active, Ref<NSError>*) {
    active_ = active;
    return true;
}

void AVAudioSession::reset() {
    // A freshly booted phone plays in the solo-ambient category, inactive, with no options.
    category_ = AVAudioSessionCategorySoloAmbient;
    options_ = 0;
    active_ = false;
}
