/*
 * Lists the audio devices SDL finds and gives ALSA an error handler that does nothing.
 */
#include "device/sim/AudioDevices.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstdarg>

namespace sim {

namespace {

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void keepAlsaMessagesQuiet() {
    snd_lib_error_set_handler(dropAlsaMessage);
}

int listAudioDevices(std::ostream& out, std::ostream& err) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        err << "ondaline-sim devices: no audio: " << SDL_GetError() << '\n';
        return 1;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    out << "audio driver: " << (driver ? driver : "none") << '\n';
    for (int capture : {1, 0}) {
        out << (capture ? "capture devices (--mic device NAME):" : "output devices:") << '\n';
        const int count = SDL_GetNumAudioDevices(capture);
        // SDL answers -1 when it cannot count the devices, so this covers that case as well as
        // zero, and the loop below then makes no turn.
        if (count <= 0) out << "  (none)\n";
        for (int i = 0; i < count; ++i)
            if (const char* name = SDL_GetAudioDeviceName(i, capture)) out << "  " << name << '\n';
    }
    // Pairs with the successful init above; the failed one returned earlier.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

} // namespace sim
