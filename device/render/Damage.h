// The part of a frame that must be drawn again: a few disjoint rectangles of whole pixels.
//
// Rectangles are added as the renderer finds changed items (each one's old and new place). One
// that overlaps a rectangle already held is merged with it into their bounding box, so the list
// stays disjoint and every pixel is drawn and copied once. Past a handful of rectangles a new one
// is merged with the one it grows least: each rectangle costs a little per item drawn, while
// keeping them apart saves pixels (a screen of moving bars is a row of separate columns, not a
// band across the screen).
#pragma once

#include <vector>

namespace render {

// A rectangle of whole pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
    [[nodiscard]] bool empty() const { return width <= 0 || height <= 0; }
    [[nodiscard]] long long area() const { return empty() ? 0 : (long long)width * height; }
    [[nodiscard]] bool overlaps(const PixelRect& o) const {
        return !empty() && !o.empty() && x < o.x + o.width && o.x < x + width &&
               y < o.y + o.height && o.y < y + height;
    }
};

// The smallest rectangle holding both (either may be empty).
PixelRect boundingBox(const PixelRect& a, const PixelRect& b);
// What both cover; empty when they do not overlap.
PixelRect intersection(const PixelRect& a, const PixelRect& b);

class Damage {
public:
    static constexpr std::size_t kMaxRects = 32;

    void add(const PixelRect& r);
    void clear() { rects_.clear(); }
    [[nodiscard]] bool empty() const { return rects_.empty(); }
    [[nodiscard]] const std::vector<PixelRect>& rects() const { return rects_; }
    [[nodiscard]] bool touches(const PixelRect& r) const;

private:
    std::vector<PixelRect> rects_;
};

} // namespace render
