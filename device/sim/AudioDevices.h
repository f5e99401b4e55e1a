// The host's audio devices as `ondaline-sim` meets them: `ondaline-sim devices` lists the capture
// and output devices SDL2 finds (a capture device's name is what `--mic device NAME` and the
// script command `mic device NAME` take), and ALSA's own diagnostics are kept off the terminal.
#pragma once

#include <ostream>

namespace sim {

// ALSA prints a line on standard error for every step that fails while SDL probes for a device
// (a machine without a sound card gets a dozen "ALSA lib ..." lines); SDL's own error says what
// failed, and the simulator reports that once. Installs ALSA's error handler so that its lines
// are dropped; call it once, before SDL opens audio.
void keepAlsaMessagesQuiet();

// `ondaline-sim devices`: the capture devices, then the output devices, one name a line.
// Returns the exit status: 0, or 1 when there is no audio at all (the message says why).
int listAudioDevices(std::ostream& out, std::ostream& err);

} // namespace sim
