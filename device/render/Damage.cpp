/*
 * Keeps the damaged area as a short list of disjoint rectangles. add() grows the new rectangle
 * over whatever it overlaps until nothing does, then stores it if there is room, or else merges it
 * with a held one and starts over; boundingBox() does the growing. Empty rectangles never enter
 * the list.
 */
#include "device/render/Damage.h"

#include <algorithm>

namespace render {

PixelRect boundingBox(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width);
    const int y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width);
    const int y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void Damage::add(const PixelRect& added) {
    if (added.empty()) return;
    PixelRect r = added;
    for (;;) {
        // Swallow every rectangle the new one overlaps; the grown one may overlap others.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t i = 0; i < rects_.size(); ++i)
                if (rects_[i].overlaps(r)) {
                    r = boundingBox(r, rects_[i]);
                    rects_.erase(rects_.begin() + std::ptrdiff_t(i));
                    merged = true;
                    break;
                }
        }
        if (rects_.size() < kMaxRects) {
            rects_.push_back(r);
            return;
        }
        // Full: merge the new one with the rectangle that grows it least, and place that.
        std::size_t best = 0;
        long long bestGrowth = -1;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            // Two 10x10 squares 10 pixels apart in a row have a 30x10 box, so the growth is 300 -
            // 100 - 100 = 100. The rectangles are disjoint by now, so growth is never negative and
            // -1 can mean none yet.
            const long long growth =
                boundingBox(r, rects_[i]).area() - r.area() - rects_[i].area();
            if (bestGrowth < 0 || growth < bestGrowth) {
                best = i;
                bestGrowth = growth;
            }
        }
        // The larger box may overlap others, so the loop runs again; each round removes a held
        // rectangle, so it ends.
        r = boundingBox(r, rects_[best]);
        rects_.erase(rects_.begin() + std::ptrdiff_t(best));
    }
}

bool Damage::touches(const PixelRect& r) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const PixelRect& d) { return d.overlaps(r); });
}

} // namespace render
