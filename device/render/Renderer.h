// Draws a Scene into a pixel frame with Cairo.
//
// The frame is a Cairo ARGB32 image surface of (width·scale × height·scale) pixels that is kept
// from frame to frame and only made anew when the size changes, so a steady screen allocates
// nothing per frame. The wallpaper is decoded, scaled and composited over its colour once, cached
// as a frame-sized surface and copied in at the start of each frame; the cache is rebuilt when the
// path, the file on disk (its modification time or size), the colour or the frame size changes.
//
// Each frame is drawn over the previous one, and only where it differs: the scene is flattened into
// a list of painted items (a node's background, image and text, with its place on the frame and
// its clips), which is compared item by item with the last frame's. A pixel that no changed item
// touches, before or after, shows the same items in the same order and is left as it is; the rest
// (the damage) gets the wallpaper's cached pixels and every item over it again, cut to the damage.
// The result is the same, pixel for pixel, as drawing the whole scene afresh: the frame is mostly
// static (the clock, the labels, the wallpaper), and copying and blending every pixel of it each
// tick is most of what drawing costs. `damage()` tells what the last render changed and
// `damageSince()` what the last few did, so whoever passes the frame on (a window's texture, a
// video's colour conversion) can copy only that part.
//
// Pixels are premultiplied ARGB32 in native byte order, one 32-bit word a pixel (0xAARRGGBB), rows
// `stride()` bytes apart: SDL_PIXELFORMAT_ARGB8888 and FFmpeg's AV_PIX_FMT_RGB32 on a little-endian
// machine. With an opaque wallpaper every pixel is opaque.
#pragma once

#include "device/render/Damage.h"
#include "device/render/Scene.h"
#include "platform/foundation/Expected.h"

#include <cairo.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace render {

// Writes a surface as a PNG file: encoded in memory, then written under a temporary name beside
// the target and renamed over it, so a failed write (a full disk) leaves what was there and the
// message gives the system's reason.
[[nodiscard]] foundation::Status writeSurfacePng(cairo_surface_t* surface, const std::string& path);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene, replacing the previous frame. A wallpaper image that cannot be loaded is
    // reported, and the frame is drawn with the wallpaper's colour in its place; a scene without
    // a positive size and scale is refused and leaves the frame as it was.
    foundation::Status render(const Scene& scene);

    // Writes the current frame as a PNG file (writeSurfacePng).
    [[nodiscard]] foundation::Status writePng(const std::string& path) const;

    // The current frame; null and 0 before the first frame is drawn.
    [[nodiscard]] cairo_surface_t* surface() const { return frame_; }
    [[nodiscard]] const std::uint8_t* pixels() const;
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;
    [[nodiscard]] int stride() const; // bytes per row

    // One pixel of the frame with its alpha divided out; transparent black outside the frame.
    [[nodiscard]] Rgba pixelAt(int x, int y) const;

    // What the last render changed: disjoint rectangles inside the frame, empty when the frame is
    // as it was; the whole frame after the first render, a new size or a new wallpaper.
    [[nodiscard]] const std::vector<PixelRect>& damage() const { return damage_.rects(); }
    // The smallest rectangle holding the damage (empty: nothing changed).
    [[nodiscard]] PixelRect damageBounds() const;
    // How many renders have been asked for; whoever copies the frame on keeps the count its copy
    // was taken at, to ask what changed since.
    [[nodiscard]] std::uint64_t renderCount() const { return renders_; }
    // What the renders after the one that made the count `render` changed, together (the frame
    // of another size, or a frame that failed, counts as all of it): empty when the frame is as
    // it was then; nullopt when that render is further back than the last kDamageHistory, so a
    // copy taken then must be taken whole. Whoever copies the frame on (a window's texture, a
    // video's colour conversion) need not see every render, as the studio also renders between.
    static constexpr std::size_t kDamageHistory = 16;
    [[nodiscard]] std::optional<std::vector<PixelRect>> damageSince(std::uint64_t render) const;

private:
    // Where and how a clipping node clips its descendants; `parent` is the clip around it.
    struct Clip {
        CGAffineTransform toDevice;
        double width = 0, height = 0, radius = 0;
        int parent = -1;
        PixelRect box; // on the frame, inside the parent's box
    };
    // One node's own painting: background, image and text inside its (rounded) bounds.
    struct Item {
        CGAffineTransform toDevice;
        double width = 0, height = 0, radius = 0, alpha = 1;
        std::optional<Rgba> background; // only when it shows
        std::shared_ptr<const Image> image;
        std::optional<Text> text; // only when it shows
        int clip = -1;
        PixelRect box; // every pixel it can touch, inside its clips and the frame
        // A plain rectangle (a background alone, square, upright, unclipped) is drawn as its
        // place on the frame, so that it can be cut to the damage: [x0, x1) × [y0, y1).
        bool plain = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    struct DisplayList {
        std::vector<Item> items; // back to front
        std::vector<Clip> clips;
    };

    struct WallpaperKey {
        std::string path;
        time_t mtimeSec = 0;
        long mtimeNsec = 0;
        off_t fileSize = -1;
        Rgba colour;
        int width = 0, height = 0;
        bool operator==(const WallpaperKey&) const = default;
    };

    foundation::Status draw(const Scene& scene);
    foundation::Status ensureFrame(int width, int height);
    foundation::Status ensureWallpaper(const Wallpaper& wallpaper);
    foundation::Status ensureScratch(int width, int height);
    void collect(DisplayList& list, const Node& node, const CGAffineTransform& parentToDevice,
                 double parentAlpha, int clip, const PixelRect& clipBox) const;
    [[nodiscard]] static bool sameClips(const DisplayList& a, int ca, const DisplayList& b, int cb);
    [[nodiscard]] static bool sameItem(const DisplayList& a, const Item& x, const DisplayList& b,
                                       const Item& y);
    void addChange(const DisplayList& before, const Item& was, const DisplayList& after,
                   const Item& is);
    void applyClips(cairo_t* cr, const DisplayList& list, int clip) const;
    void paintItem(cairo_t* cr, const Item& item) const;
    // Adds a plain rectangle's part inside `area` to the path, in the frame's coordinates.
    static void addPlainPart(cairo_t* cr, const Item& item, const PixelRect& area);
    cairo_status_t drawRects(cairo_surface_t* target, const DisplayList& list,
                             const std::vector<PixelRect>& rects) const;
    void drawText(cairo_t* cr, const Text& text, double width, double height, double alpha) const;

    cairo_surface_t* frame_ = nullptr;
    cairo_surface_t* wallpaper_ = nullptr; // frame-sized, colour and image composited
    cairo_surface_t* scratch_ = nullptr;   // where damage is drawn before it is copied in
    WallpaperKey wallpaperKey_;
    std::string wallpaperError_; // why the cached wallpaper lacks its image, reported every frame
    bool wallpaperRedrawn_ = false; // since the last frame
    DisplayList drawn_;             // what the frame shows; empty items and no frame: nothing yet
    bool drawnValid_ = false;       // false: the next frame is drawn whole
    Damage damage_;
    std::uint64_t renders_ = 0;
    std::deque<std::vector<PixelRect>> damageHistory_; // of the last renders, the newest last
    cairo_font_face_t* regularFace_ = nullptr;
    cairo_font_face_t* boldFace_ = nullptr;
};

// How far a line of text advances when the renderer draws it at `size` points, in points: the
// measure behind the platform's UIFont::widthOfText (the simulator installs it), so a caret
// placed after a text stands where the drawn text ends.
[[nodiscard]] double textAdvance(std::string_view text, double size, bool bold);

// Frees the process-wide font and glyph caches of Cairo and fontconfig, which otherwise live until
// exit and show up as leaks under a leak checker. Call it only when no Renderer, Image or other
// Cairo object is left (a test program's last act); drawing again afterwards rebuilds the caches.
void releaseProcessCaches();

} // namespace render
