/*
 * Renders the wallpaper off screen and turns the picture into running colour sums, from which the
 * average over a rectangle is read. Setting an image or a colour samples at once, while an average
 * samples first only when the sums are missing or the screen size has changed. The description,
 * the sampled size and the sums are shared state, and a change of description needs a new sampling
 * before the sums match it.
 */
#include "device/springboard/Wallpaper.h"

#include "device/render/Renderer.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace springboard {

namespace {
CGSize screenSize() {
    return UIScreen::mainScreen()->bounds().size;
}
int pixels(double points) {
    return std::max(1, static_cast<int>(std::lround(points)));
}
} // namespace

// Draws nothing here; the first average does the sampling.
Wallpaper::Wallpaper() {
    wallpaper_.colour = kDefaultColour;
}

// Works on a copy that keeps the current colour and is stored only after it has drawn, so a
// failure leaves the description untouched.
foundation::Status Wallpaper::setImage(const std::string& hostPath) {
    render::Wallpaper next = wallpaper_;
    next.imagePath = hostPath;
    const CGSize s = screenSize();
    if (foundation::Status st = sample(next, pixels(s.width), pixels(s.height)); !st) {
        sums_.clear(); // sampled the failed picture: sample the kept one again when asked
        return st;
    }
    wallpaper_ = next;
    return {};
}

void Wallpaper::setColour(double red, double green, double blue) {
    wallpaper_ = render::Wallpaper{
        {std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0), 1},
        ""};
    const CGSize s = screenSize();
    (void)sample(wallpaper_, pixels(s.width), pixels(s.height)); // a colour always draws
}

foundation::Status Wallpaper::sample(const render::Wallpaper& wallpaper, int width, int height) {
    render::Renderer renderer;
    render::Scene scene;
    scene.wallpaper = wallpaper;
    scene.size = CGSizeMake(width, height);
    scene.scale = 1;
    const foundation::Status drawn = renderer.render(scene);
    if (!drawn || !renderer.pixels()) {
        sums_.clear();
        return foundation::Error{drawn.error().empty() ? "cannot draw the wallpaper"
                                                       : drawn.error()};
    }
    width_ = renderer.pixelWidth();
    height_ = renderer.pixelHeight();
    const std::size_t rowLength = static_cast<std::size_t>(width_) + 1;
    // The extra row and column stay zero, so a rectangle touching the top or left edge needs no
    // special case. A 320 by 568 picture takes 321 * 569 entries.
    sums_.assign(rowLength * (static_cast<std::size_t>(height_) + 1), {0, 0, 0, 0});
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = renderer.pixels() + std::ptrdiff_t(y) * renderer.stride();
        std::array<std::uint64_t, 4> rowSum{0, 0, 0, 0};
        for (int x = 0; x < width_; ++x) {
            std::uint32_t v;
            std::memcpy(&v, row + std::ptrdiff_t(x) * 4, sizeof v); // 0xAARRGGBB, premultiplied
            rowSum[0] += (v >> 16) & 0xff;
            rowSum[1] += (v >> 8) & 0xff;
            rowSum[2] += v & 0xff;
            rowSum[3] += v >> 24;
            const auto& above = sums_[std::size_t(y) * rowLength + std::size_t(x) + 1];
            auto& here = sums_[std::size_t(y + 1) * rowLength + std::size_t(x) + 1];
            for (int c = 0; c < 4; ++c)
                here[c] = above[c] + rowSum[c];
        }
    }
    return {};
}

void Wallpaper::ensureSampled() {
    const CGSize s = screenSize();
    if (!sums_.empty() && width_ == pixels(s.width) && height_ == pixels(s.height)) return;
    // After the fallback the sums are present and the size matches, so the missing image is not
    // tried again on each call.
    if (sample(wallpaper_, pixels(s.width), pixels(s.height))) return;
    // The image went missing since it was set: average the colour alone.
    render::Wallpaper colourOnly = wallpaper_;
    colourOnly.imagePath.clear();
    (void)sample(colourOnly, pixels(s.width), pixels(s.height));
}

render::Rgba Wallpaper::averageColour(CGRect rect) {
    ensureSampled();
    if (sums_.empty()) return wallpaper_.colour;
    const CGRect r = CGRectStandardize(rect);
    int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
    if (!CGRectIsEmpty(r)) {
        // Every pixel the rectangle touches counts.
        const int cx0 = std::clamp(static_cast<int>(std::floor(r.origin.x)), 0, width_);
        const int cy0 = std::clamp(static_cast<int>(std::floor(r.origin.y)), 0, height_);
        const int cx1 =
            std::clamp(static_cast<int>(std::ceil(r.origin.x + r.size.width)), 0, width_);
        const int cy1 =
            std::clamp(static_cast<int>(std::ceil(r.origin.y + r.size.height)), 0, height_);
        // A rectangle wholly off screen clamps to nothing: x 400, width 50 on a 320-wide screen
        // gives 320 to 320, and the whole picture stays selected.
        if (cx1 > cx0 && cy1 > cy0) x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
    }
    const std::size_t rowLength = static_cast<std::size_t>(width_) + 1;
    auto at = [&](int x, int y) -> const std::array<std::uint64_t, 4>& {
        return sums_[std::size_t(y) * rowLength + std::size_t(x)];
    };
    double total[4];
    // The corner above and left is subtracted twice, so it is added back. The unsigned steps may
    // wrap, yet the result is exact: 10 - 6 - 6 + 4 ends at 2.
    for (int c = 0; c < 4; ++c)
        total[c] = double(at(x1, y1)[c] - at(x0, y1)[c] - at(x1, y0)[c] + at(x0, y0)[c]);
    if (total[3] <= 0) return {0, 0, 0, 0};
    const double count = double(x1 - x0) * double(y1 - y0);
    // Dividing by summed alpha undoes the premultiplying. One opaque red and one clear pixel give
    // red 255 / 255 = 1 and alpha 255 / 510 = 0.5.
    return {total[0] / total[3], total[1] / total[3], total[2] / total[3],
            total[3] / (255 * count)};
}

} // namespace springboard
