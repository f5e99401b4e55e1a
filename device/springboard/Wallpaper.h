// The lock screen's wallpaper: what the renderer draws at the bottom of every frame, and the
// colours the host hands out for `_averageWallpaperColorForFrame:`.
//
// Whenever the wallpaper is set, it is rendered alone once with the device's renderer at scale 1
// (one pixel a point, the screen's size) and a summed-area table of those pixels is kept, so the
// average over any rectangle costs four look-ups. If the screen size changes later, the next
// average renders again. The default is a solid deep blue.
#pragma once

#include "device/render/Scene.h"
#include "platform/foundation/Expected.h"
#include "platform/ui/Geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace springboard {

class Wallpaper {
public:
    static constexpr render::Rgba kDefaultColour{0.08, 0.12, 0.28, 1};

    Wallpaper();

    // A PNG file (a host path), scaled to cover the screen over the current colour. An image
    // that cannot be loaded is reported and the wallpaper stays as it was.
    foundation::Status setImage(const std::string& hostPath);
    // A solid colour (components in 0..1); drops the image.
    void setColour(double red, double green, double blue);

    // What a renderer scene uses as its wallpaper.
    [[nodiscard]] const render::Wallpaper& description() const { return wallpaper_; }

    // The average colour of the wallpaper pixels under `rect` (screen points), clipped to the
    // screen. A rectangle with no area, or one that lies wholly off the screen, gives the average
    // of the whole wallpaper.
    [[nodiscard]] render::Rgba averageColour(CGRect rect);

private:
    foundation::Status sample(const render::Wallpaper& wallpaper, int width, int height);
    void ensureSampled();

    render::Wallpaper wallpaper_;
    int width_ = 0, height_ = 0; // of the sampled picture, in pixels
    // (width_ + 1) × (height_ + 1) running sums of premultiplied red, green, blue and alpha.
    std::vector<std::array<std::uint64_t, 4>> sums_;
};

} // namespace springboard
