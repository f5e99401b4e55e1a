// A bitmap the renderer can draw: a Cairo image surface, shared by the nodes that show it.
//
// Images are immutable once made, so one decoded PNG can back any number of nodes and frames.
// Loading reports a failure as a message rather than an empty picture, so a missing file is
// noticed where it is named.
#pragma once

#include "platform/foundation/Expected.h"

#include <cairo.h>

#include <memory>
#include <string>

namespace render {

class Image {
public:
    // Decodes a PNG file; on failure returns null and sets `error` to a message naming the file.
    static foundation::Expected<std::shared_ptr<const Image>> fromPng(const std::string& path);
    // Takes a reference to an image surface (ARGB32 or RGB24) the caller made; returns null for
    // another kind of surface or one in an error state.
    static std::shared_ptr<const Image> fromSurface(cairo_surface_t* surface);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    [[nodiscard]] cairo_surface_t* surface() const { return surface_; }
    [[nodiscard]] int width() const { return cairo_image_surface_get_width(surface_); }
    [[nodiscard]] int height() const { return cairo_image_surface_get_height(surface_); }

private:
    explicit Image(cairo_surface_t* surface) : surface_(surface) {}
    cairo_surface_t* surface_; // owned reference
};

} // namespace render
