// Draws a Scene into a pixel frame with Cairo.
//
// The frame is a Cairo ARGB32 image surface of (width·scale × height·scale) pixels that is kept
// from frame to frame and only made anew when the size changes, so a steady screen allocates
// nothing per frame. The wallpaper is decoded, scaled and composited over its colour once, cached
// as a frame-sized surface and copied in at the start of each frame; the cache is rebuilt when the
// path, the file on disk (its modification time or size), the colour or the frame size changes.
//
// Pixels are premultiplied ARGB32 in native byte order, one 32-bit word a pixel (0xAARRGGBB), rows
// `stride()` bytes apart: SDL_PIXELFORMAT_ARGB8888 and FFmpeg's AV_PIX_FMT_RGB32 on a little-endian
// machine. With an opaque wallpaper every pixel is opaque.
#pragma once

#include "device/render/Scene.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace render {

// Success, or a message saying what could not be done.
struct [[nodiscard]] Status {
    std::string error; // empty on success
    [[nodiscard]] bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene, replacing the previous frame. A wallpaper image that cannot be loaded is
    // reported, and the frame is drawn with the wallpaper's colour in its place; a scene without
    // a positive size and scale is refused and leaves the frame as it was.
    Status render(const Scene& scene);

    // Writes the current frame as a PNG file.
    [[nodiscard]] Status writePng(const std::string& path) const;

    // The current frame; null and 0 before the first frame is drawn.
    [[nodiscard]] cairo_surface_t* surface() const { return frame_; }
    [[nodiscard]] const std::uint8_t* pixels() const;
    [[nodiscard]] int pixelWidth() const;
    [[nodiscard]] int pixelHeight() const;
    [[nodiscard]] int stride() const; // bytes per row

    // One pixel of the frame with its alpha divided out; transparent black outside the frame.
    [[nodiscard]] Rgba pixelAt(int x, int y) const;

private:
    struct WallpaperKey {
        std::string path;
        time_t mtimeSec = 0;
        long mtimeNsec = 0;
        off_t fileSize = -1;
        Rgba colour;
        int width = 0, height = 0;
        bool operator==(const WallpaperKey&) const = default;
    };

    Status ensureFrame(int width, int height);
    Status ensureWallpaper(const Wallpaper& wallpaper);
    void drawNode(cairo_t* cr, const Node& node, const CGAffineTransform& parentToDevice,
                  double parentAlpha);
    void drawText(cairo_t* cr, const Text& text, double width, double height, double alpha);

    cairo_surface_t* frame_ = nullptr;
    cairo_surface_t* wallpaper_ = nullptr; // frame-sized, colour and image composited
    WallpaperKey wallpaperKey_;
    std::string wallpaperError_; // why the cached wallpaper lacks its image, reported every frame
    cairo_font_face_t* regularFace_ = nullptr;
    cairo_font_face_t* boldFace_ = nullptr;
};

// Frees the process-wide font and glyph caches of Cairo and fontconfig, which otherwise live until
// exit and show up as leaks under a leak checker. Call it only when no Renderer, Image or other
// Cairo object is left (a test program's last act); drawing again afterwards rebuilds the caches.
void releaseProcessCaches();

} // namespace render
