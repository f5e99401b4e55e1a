// Shared SDL audio set-up for the microphone source and the speaker sink.
//
// SDL counts subsystem initialisations, so each device holds one reference for as long as it is
// open and the subsystem shuts down after the last one closes. When SDL finds no usable audio
// driver (a headless machine) acquiring fails with SDL's reason in the message.
#pragma once

#include "platform/foundation/Expected.h"

#include <cstdint>
#include <string>

namespace audio::sdl {

// Initialises SDL's audio subsystem (once more); pair every success with releaseAudio().
foundation::Status acquireAudio(const std::string& purpose);
void releaseAudio();

// Opens a 44.1 kHz mono float device (SDL converts if the hardware differs). An empty name is
// the system default. Returns the device id; the device starts paused.
foundation::Expected<std::uint32_t> openDevice(const std::string& name, bool capture,
                                               void (*callback)(void*, std::uint8_t*, int),
                                               void* userdata);

} // namespace audio::sdl
