// The live window's own overlay: the panel of its keys that `?` shows over the screen. It belongs
// to the tool, not to the phone, so it is drawn over the studio's frame in the window alone and
// never reaches a video, a snapshot or a contact sheet.
#pragma once

#include "device/render/Scene.h"

namespace sim {

// The key panel for a screen of that size, in screen points.
render::Node keyHelpPanel(CGSize screen);

} // namespace sim
