/*
 * Turns a recorder's settings dictionary into AacSettings, or into an error at the first entry
 * that cannot be used. readRecorderSettings fetches its entries through numberFor, which tells an
 * absent key from a value of the wrong type. Format, rate, channels and quality are checked in
 * that order, so a bad format hides a bad rate. A numeric quality is never refused, only mapped to
 * the nearest index.
 */
#include "platform/audio/RecorderSettings.h"

#include "platform/audio/AVAudioRecorder.h"
#include "platform/foundation/NSNumber.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace audio {

namespace {

// A value's position here is the encoder's quality index, so the order must stay lowest to
// highest.
constexpr std::array<std::int64_t, 5> kQualityValues = {
    kAudioQualityMin, kAudioQualityLow, kAudioQualityMedium, kAudioQualityHigh, kAudioQualityMax};

// The rates the MPEG-4 AAC encoder has sampling-frequency indexes for.
constexpr std::array<int, 12> kAacRates = {8000,  11025, 12000, 16000, 22050, 24000,
                                           32000, 44100, 48000, 64000, 88200, 96000};

// The number under `key`, null when the key is absent; an error when it holds something else.
foundation::Expected<const NSNumber*> numberFor(const NSDictionary* settings, NSString* key) {
    id value = settings ? settings->objectForKey(key) : nullptr;
    // Success holding null: callers test the result for an error first, then the pointer for
    // presence.
    if (!value) return static_cast<const NSNumber*>(nullptr);
    if (auto* n = cast<NSNumber>(value)) return static_cast<const NSNumber*>(n);
    return foundation::Error{std::string(key->view()) + " is not a number"};
}

} // namespace

int qualityIndexForAudioQuality(std::int64_t quality) {
    // Clamping first also keeps the subtractions below from overflowing on extreme input.
    quality = std::clamp<std::int64_t>(quality, kAudioQualityMin, kAudioQualityMax);
    std::size_t best = 0;
    // The strict comparison gives a tie to the lower quality: 16 is 16 away from both 0 and 0x20
    // and yields index 0.
    for (std::size_t i = 1; i < kQualityValues.size(); ++i)
        if (std::llabs(quality - kQualityValues[i]) < std::llabs(quality - kQualityValues[best]))
            best = i;
    return static_cast<int>(best);
}

foundation::Expected<AacSettings> readRecorderSettings(const NSDictionary* settings) {
    AacSettings out;
    out.quality = qualityIndexForAudioQuality(kAudioQualityMedium);

    auto format = numberFor(settings, AVFormatIDKey);
    if (!format) return foundation::Error{format.error()};
    if (*format && (*format)->integerValue() != kAudioFormatMPEG4AAC)
        return foundation::Error{"the recorder writes only MPEG-4 AAC; AVFormatIDKey is " +
                                 (*format)->description()};

    auto rate = numberFor(settings, AVSampleRateKey);
    if (!rate) return foundation::Error{rate.error()};
    if (*rate) {
        const double hz = (*rate)->doubleValue();
        // Tolerates fractional rates, so 44100.4 is taken as 44100; NaN matches no entry and is
        // refused.
        const auto known = std::find_if(kAacRates.begin(), kAacRates.end(),
                                        [hz](int r) { return std::fabs(hz - r) < 0.5; });
        if (known == kAacRates.end())
            return foundation::Error{"AAC has no sample rate of " + (*rate)->description() + " Hz"};
        out.sampleRate = *known;
    }

    auto channels = numberFor(settings, AVNumberOfChannelsKey);
    if (!channels) return foundation::Error{channels.error()};
    if (*channels) {
        const NSInteger n = (*channels)->integerValue();
        if (n < 0 || n > 2)
            return foundation::Error{"the recorder writes 1 or 2 channels, not " +
                                     std::to_string(n)};
        out.channels = n == 2 ? 2 : 1;
    }

    auto quality = numberFor(settings, AVEncoderAudioQualityKey);
    if (!quality) return foundation::Error{quality.error()};
    // For example 100 lies 4 from 0x60 and 27 from 0x7F, giving index 3; without the key, index 2
    // from above stands.
    if (*quality) out.quality = qualityIndexForAudioQuality((*quality)->integerValue());
    return out;
}

} // namespace audio
