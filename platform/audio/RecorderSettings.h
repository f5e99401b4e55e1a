// Reads a recorder's settings dictionary into the encoder's settings.
//
// The keys are the phone's (AVAudioRecorder.h). Each one is optional: the format must be
// kAudioFormatMPEG4AAC when given; the sample rate (default 44100) must be a number naming a rate
// AAC has; the channel count is 0 or 1 for mono and 2 for stereo; the encoder quality is one of the
// phone's AVAudioQuality values (min 0, low 0x20, medium 0x40, high 0x60, max 0x7F; default
// medium), mapped to the encoder's quality table by nearest value. Keys the recorder does not know
// are ignored, as on the phone.
#pragma once

#include "platform/audio/engine/AacFileWriter.h"
#include "platform/foundation/Expected.h"
#include "platform/foundation/NSDictionary.h"

#include <cstdint>

namespace audio {

// The phone's AVAudioQuality values.
enum : std::int64_t {
    kAudioQualityMin = 0,
    kAudioQualityLow = 0x20,
    kAudioQualityMedium = 0x40,
    kAudioQualityHigh = 0x60,
    kAudioQualityMax = 0x7F,
};

// The encoder's quality index (0..4) for an AVAudioQuality value; out-of-range values clamp.
int qualityIndexForAudioQuality(std::int64_t quality);

// The encoder settings, or an error naming the offending key.
foundation::Expected<AacSettings> readRecorderSettings(const NSDictionary* settings);

} // namespace audio
