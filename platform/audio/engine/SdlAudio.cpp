#include "platform/audio/engine/SdlAudio.h"

#include "platform/audio/engine/Pcm.h"

#include <SDL.h>

namespace audio::sdl {

foundation::Status acquireAudio(const std::string& purpose) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return foundation::Error{"cannot open " + purpose + ": SDL audio is unavailable (" +
                                 SDL_GetError() + ")"};
    return {};
}

void releaseAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

foundation::Expected<std::uint32_t> openDevice(const std::string& name, bool capture,
                                               void (*callback)(void*, std::uint8_t*, int),
                                               void* userdata) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    wanted.callback = callback;
    wanted.userdata = userdata;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(),
                                                         capture ? 1 : 0, &wanted, &obtained, 0);
    const std::string what = capture ? "audio capture device" : "audio output device";
    if (device == 0)
        return foundation::Error{
            "cannot open the " + what +
            (name.empty() ? std::string(" (system default)") : " \"" + name + "\"") + ": " +
            SDL_GetError()};
    return static_cast<std::uint32_t>(device);
}

} // namespace audio::sdl
