// Flattens a window's view tree into a scene for the renderer, from what the views last
// displayed: each layer's presented state (the state of the last display commit), not the values
// code has set since.
#pragma once

#include "device/render/Scene.h"

class UIView;

namespace render {

// Appends `view` and its subtree as nodes to `out`, in its parent's coordinates. A parent's bounds
// origin (a scroll view's content offset) shifts its children, as it does on screen.
void appendViewTree(UIView* view, std::vector<Node>& out, CGPoint parentBoundsOrigin = {0, 0});

} // namespace render
