/*
 * Wraps a Cairo image surface in a shared, constant object that owns one reference to it:
 * fromPng() hands over the one it created, fromSurface() adds its own, and the destructor drops
 * it.
 */
#include "device/render/Image.h"

namespace render {

foundation::Expected<std::shared_ptr<const Image>> Image::fromPng(const std::string& path) {
    // Cairo returns a surface in an error state rather than null, so it must be destroyed on
    // failure too.
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return foundation::Error{"cannot load PNG image '" + path +
                                 "': " + cairo_status_to_string(status)};
    }
    return std::shared_ptr<const Image>(new Image(surface));
}

std::shared_ptr<const Image> Image::fromSurface(cairo_surface_t* surface) {
    if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return nullptr;
    return std::shared_ptr<const Image>(new Image(cairo_surface_reference(surface)));
}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

} // namespace render
