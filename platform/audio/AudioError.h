// Errors of the audio classes, in the phone's OSStatus terms.
//
// The phone's audio frameworks report failures in NSOSStatusErrorDomain with four-character codes;
// the add-on only passes them on, but the device's log and tests read them, so each failure the
// recorder and player can meet has its own code and a description that says what happened.
#pragma once

#include "platform/foundation/NSError.h"

#include <string>

inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

namespace audio {

enum : NSInteger {
    kAudioFormatUnsupportedDataFormatError = 0x666D743F, // 'fmt?': settings the encoder refuses
    kAudioFileUnspecifiedError = 0x7768743F,             // 'wht?': the file cannot be created
    kAudioFileUnsupportedFileTypeError = 0x7479703F,     // 'typ?': bytes that are not audio
    kAudioParameterError = -50,                          // a missing or unknown argument
};

inline Ref<NSError> audioError(NSInteger code, std::string description) {
    return make<NSError>(NSOSStatusErrorDomain, code, std::move(description));
}

} // namespace audio
