// The page offset X0 shared by several forms: one screen width in companion page placement (the
// companion's lock screen active and the music-only flag off), where the elements sit on the
// companion's second page; otherwise 0.
#pragma once

namespace ondaline {

double pageOffsetX0();

} // namespace ondaline
