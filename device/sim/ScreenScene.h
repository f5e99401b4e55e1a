// What the phone's screen shows right now, as a scene for the renderer: the wallpaper, the host's
// window and the windows stacked above it (the alert window: its dimming view and the alerts), and
// the backlight's dimming, plus the simulator's own caption, which belongs to the tool and not to
// the phone (the live window adds its key panel over the frame, LiveOverlay.h).
//
// The views are read in their presented state (the last display commit), as the phone's screen
// shows them. A host that is not booted (between the two halves of a respring) shows the
// wallpaper alone, dark.
#pragma once

#include "device/render/Scene.h"

#include <string>
#include <vector>

namespace springboard {
class Springboard;
}

namespace sim {

struct Overlay {
    std::string caption; // a line of text over the top of the screen; "" for none
};

render::Scene screenScene(const springboard::Springboard& host, const Overlay& overlay = {});

// A caption as the simulator draws it: white bold text on a dark rounded band at the top.
render::Node captionNode(const std::string& text, CGSize screen);

} // namespace sim
