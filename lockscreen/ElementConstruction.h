// Building the element views of one form, in screen coordinates: frames, corner radii, colour,
// opacity and touch handling. Run by the creation pass once per flagged form, before placement.
#pragma once

#include "meter/Elements.h"

namespace ondaline {

// Resolves the tint colour (with the wallpaper-average override asked of `lockScreenView`), then
// builds the form's elements into their globals, coloured, with the "visibility" alpha and
// touches passing through; not yet attached to any parent.
void buildForm(Form form, id lockScreenView);

} // namespace ondaline
