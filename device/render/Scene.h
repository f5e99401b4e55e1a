// What the simulated phone's screen shows, as plain data: a wallpaper and a tree of nodes.
//
// The renderer draws this description and nothing else, so it needs no knowledge of the UI
// toolkit's classes: whoever owns the views flattens them into nodes once per frame. Geometry is in
// points; the scene's pixel scale turns points into pixels.
//
// A node is placed like a view on the phone: `frame` is where its parent sees it before any
// transform (its bounds size, and its centre in the parent's coordinates). Its own coordinates run
// from (0, 0) to the frame's size, and its children's frames are given in them. Both transforms act
// about the centre, the layer's first and the view's after it (see displayedTransform in
// platform/ui/Geometry.h); the layer's 3D transform is shown without perspective.
#pragma once

#include "device/render/Image.h"
#include "platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace render {

// A colour with straight (not premultiplied) alpha, each part in 0..1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

enum class TextAlignment { Left, Centre, Right };

// A label's text, drawn in DejaVu Sans inside the node's bounds (and clipped to them), centred
// vertically; '\n' starts a new line.
struct Text {
    std::string string;
    double fontSize = 17; // points
    Rgba colour{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::Left;
    bool bold = false;
    bool operator==(const Text&) const = default;
};

struct Node {
    CGRect frame;                       // before transforms, in the parent's coordinates
    CGAffineTransform transform;        // the view's, about the centre
    CATransform3D layerTransform;       // the layer's, about the centre, without perspective
    std::optional<Rgba> background;     // none: transparent
    double alpha = 1;                   // multiplied into every descendant
    double cornerRadius = 0;            // <= 0: square; clamped to half the shorter side
    bool clipsToBounds = false;         // clips the children to the (rounded) bounds
    bool hidden = false;                // hides the node and its children
    std::shared_ptr<const Image> image; // scaled to fill the bounds, over the background
    std::optional<Text> text;           // over the image
    std::vector<Node> children;         // back to front
};

// The bottom of the screen: a colour, and over it an optional PNG scaled to cover the whole screen
// with its aspect kept (centred, the overflow cut off).
struct Wallpaper {
    Rgba colour{0, 0, 0, 1};
    std::string imagePath; // empty: the colour alone
};

struct Scene {
    Wallpaper wallpaper;
    std::vector<Node> roots; // back to front, in screen coordinates
    CGSize size{320, 568};   // points
    double scale = 2;        // pixels per point
};

} // namespace render
