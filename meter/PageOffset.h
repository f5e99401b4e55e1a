// The page offset X0 shared by several forms: one screen width in companion page placement (the
// companion's lock screen active and the music-only flag off), where the elements sit on the
// companion's second page; otherwise 0.
#pragma once

namespace ondaline {

double pageOffsetX0();

// Whether the elements sit on the host's music controls: the "onlyMusic" setting as the last
// layout pass with the visualizer on read it (the phone's `onlyMusic`). The layout pass sets it;
// the page offset and the companion placement read it.
void setElementsOnMusicControls(bool onMusicControls);
bool elementsOnMusicControls();

} // namespace ondaline
