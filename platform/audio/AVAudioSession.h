// The process's audio session: its category, options and whether it is active. The add-on sets
// it; the device and tests observe it.
#pragma once

#include "platform/foundation/Foundation.h"

extern NSString* const AVAudioSessionCategoryPlayAndRecord;
extern NSString* const AVAudioSessionCategorySoloAmbient;
extern NSString* const AVAudioSessionCategoryAmbient;
extern NSString* const AVAudioSessionCategoryPlayback;
extern NSString* const AVAudioSessionCategoryRecord;

enum : std::uint64_t {
    AVAudioSessionCategoryOptionMixWithOthers = 1,
    AVAudioSessionCategoryOptionDuckOthers = 2,
    AVAudioSessionCategoryOptionAllowBluetooth = 4,
    AVAudioSessionCategoryOptionDefaultToSpeaker = 8,
};

class AVAudioSession : public NSObject {
    RT_DECLARE_CLASS(AVAudioSession)
public:
    static AVAudioSession* sharedInstance();

    bool setCategory(NSString* category, std::uint64_t options, Ref<NSError>* error);
    bool setActive(bool active, Ref<NSError>* error);
    [[nodiscard]] NSString* category() const { return category_.get(); }
    [[nodiscard]] std::uint64_t categoryOptions() const { return options_; }
    [[nodiscard]] bool isActive() const { return active_; }
    // Back to the state of a freshly booted phone (the device does this at a respring).
    void reset();

private:
    Ref<NSString> category_;
    std::uint64_t options_ = 0;
    bool active_ = false;
};
