// The live window's own overlay: the panel of its keys that `?` shows over the screen, and the
// hint line that says why the screen shows what it shows (the visualizer is off, the display is
// off). It belongs to the tool, not to the phone, so it is drawn over the studio's frame in the
// window alone and never reaches a video, a snapshot or a contact sheet.
#pragma once

#include "device/render/Scene.h"

#include <string>

namespace springboard {
class Springboard;
}

namespace sim {

// The key panel for a screen of that size, in screen points.
render::Node keyHelpPanel(CGSize screen);

inline constexpr const char* kVisualizerOffHint =
    "visualizer off \u2014 press v to turn it on, as the pane does";
inline constexpr const char* kDisplayOffHint = "display off \u2014 l wakes it";

// The hint for the phone as it is now: the display-off line while the display is off, the
// visualizer line while the visualizer setting is off, else none ("").
std::string liveHint(const springboard::Springboard& host, bool visualizerOn);

// The hint as a band under the caption's place, its text broken after the dash.
render::Node hintBand(const std::string& hint, CGSize screen);

} // namespace sim
