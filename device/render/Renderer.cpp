#include "device/render/Renderer.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace render {

namespace {

// Cairo's image surfaces are limited to this many pixels a side.
constexpr double kMaxPixels = 32767;

double clamp01(double v) {
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

void setSource(cairo_t* cr, const Rgba& c, double alpha) {
    cairo_set_source_rgba(cr, clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a) * alpha);
}

// The node's bounds as a path in its own coordinates, with corners of the given radius.
void addShape(cairo_t* cr, double w, double h, double radius) {
    cairo_new_path(cr);
    if (radius <= 0) {
        cairo_rectangle(cr, 0, 0, w, h);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - radius, radius, radius, -quarter, 0);
    cairo_arc(cr, w - radius, h - radius, radius, 0, quarter);
    cairo_arc(cr, radius, h - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, radius, radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = s.find('\n', start);
        lines.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

} // namespace

Renderer::Renderer()
    : regularFace_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                              CAIRO_FONT_WEIGHT_NORMAL)),
      boldFace_(cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                           CAIRO_FONT_WEIGHT_BOLD)) {}

Renderer::~Renderer() {
    cairo_surface_destroy(frame_);
    cairo_surface_destroy(wallpaper_);
    cairo_font_face_destroy(regularFace_);
    cairo_font_face_destroy(boldFace_);
}

Status Renderer::ensureFrame(int width, int height) {
    if (frame_ != nullptr && cairo_image_surface_get_width(frame_) == width &&
        cairo_image_surface_get_height(frame_) == height)
        return {};
    cairo_surface_destroy(frame_);
    frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (const cairo_status_t status = cairo_surface_status(frame_);
        status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(frame_);
        frame_ = nullptr;
        return {std::string("cannot make a frame of ") + std::to_string(width) + "x" +
                std::to_string(height) + " pixels: " + cairo_status_to_string(status)};
    }
    return {};
}

Status Renderer::ensureWallpaper(const Wallpaper& wallpaper) {
    const int width = cairo_image_surface_get_width(frame_);
    const int height = cairo_image_surface_get_height(frame_);
    WallpaperKey key{wallpaper.imagePath, 0, 0, -1, wallpaper.colour, width, height};
    struct stat st {};
    if (!key.path.empty() && ::stat(key.path.c_str(), &st) == 0) {
        key.mtimeSec = st.st_mtim.tv_sec;
        key.mtimeNsec = st.st_mtim.tv_nsec;
        key.fileSize = st.st_size;
    }
    if (wallpaper_ != nullptr && key == wallpaperKey_) return {wallpaperError_};

    if (wallpaper_ == nullptr || cairo_image_surface_get_width(wallpaper_) != width ||
        cairo_image_surface_get_height(wallpaper_) != height) {
        cairo_surface_destroy(wallpaper_);
        wallpaper_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    cairo_t* cr = cairo_create(wallpaper_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setSource(cr, wallpaper.colour, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    std::string error;
    if (!key.path.empty()) {
        if (auto image = Image::fromPng(key.path, error)) {
            // Cover the frame with the aspect kept, centred: the longer overflow is cut off.
            const double s =
                std::max(double(width) / image->width(), double(height) / image->height());
            cairo_translate(cr, (width - image->width() * s) / 2,
                            (height - image->height() * s) / 2);
            cairo_scale(cr, s, s);
            cairo_set_source_surface(cr, image->surface(), 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        }
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(wallpaper_);
    if (status != CAIRO_STATUS_SUCCESS && error.empty())
        error = std::string("cannot draw the wallpaper: ") + cairo_status_to_string(status);
    wallpaperKey_ = key;
    wallpaperError_ = error;
    return {error};
}

Status Renderer::render(const Scene& scene) {
    const double w = scene.size.width * scene.scale, h = scene.size.height * scene.scale;
    if (!(scene.size.width > 0 && scene.size.height > 0 && scene.scale > 0) || !(w < kMaxPixels) ||
        !(h < kMaxPixels))
        return {"cannot draw a scene of " + std::to_string(scene.size.width) + "x" +
                std::to_string(scene.size.height) + " points at scale " +
                std::to_string(scene.scale)};
    const int pixelsWide = std::max(1, int(std::lround(w)));
    const int pixelsHigh = std::max(1, int(std::lround(h)));
    if (Status s = ensureFrame(pixelsWide, pixelsHigh); !s) return s;
    const Status wallpaper = ensureWallpaper(scene.wallpaper);

    cairo_t* cr = cairo_create(frame_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, wallpaper_, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const CGAffineTransform pointsToPixels = CGAffineTransformMakeScale(scene.scale, scene.scale);
    for (const Node& root : scene.roots)
        drawNode(cr, root, pointsToPixels, 1);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame_);

    if (status != CAIRO_STATUS_SUCCESS)
        return {std::string("cannot draw the scene: ") + cairo_status_to_string(status)};
    return wallpaper;
}

void Renderer::drawNode(cairo_t* cr, const Node& node, const CGAffineTransform& parentToDevice,
                        double parentAlpha) {
    if (node.hidden) return;
    const double alpha = parentAlpha * clamp01(node.alpha);
    if (alpha <= 0) return;

    const CGRect frame = CGRectStandardize(node.frame);
    const double w = frame.size.width, h = frame.size.height;
    // Own coordinates → about the centre → both transforms → the parent's → the device's.
    const CGAffineTransform aboutCentre = CGAffineTransformConcat(
        CGAffineTransformConcat(CGAffineTransformMakeTranslation(-w / 2, -h / 2),
                                displayedTransform(node.transform, node.layerTransform)),
        CGAffineTransformMakeTranslation(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    const CGAffineTransform toDevice = CGAffineTransformConcat(aboutCentre, parentToDevice);
    // A node squashed to a line (say, a layer turned edge-on) shows nothing, nor do its children;
    // Cairo would also refuse the singular matrix and stop drawing the frame.
    const double det = toDevice.a * toDevice.d - toDevice.b * toDevice.c;
    if (!(std::fabs(det) > 1e-12) || !std::isfinite(det) || !std::isfinite(toDevice.tx) ||
        !std::isfinite(toDevice.ty))
        return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, toDevice.a, toDevice.b, toDevice.c, toDevice.d, toDevice.tx, toDevice.ty);
    cairo_set_matrix(cr, &m);

    const double radius =
        node.cornerRadius > 0 ? std::min(node.cornerRadius, std::min(w, h) / 2) : 0;
    const bool hasArea = w > 0 && h > 0;

    if (hasArea && node.background && node.background->a > 0) {
        addShape(cr, w, h, radius);
        setSource(cr, *node.background, alpha);
        cairo_fill(cr);
    }
    if (hasArea && node.image) {
        cairo_save(cr);
        addShape(cr, w, h, radius);
        cairo_clip(cr);
        cairo_scale(cr, w / node.image->width(), h / node.image->height());
        cairo_set_source_surface(cr, node.image->surface(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    if (hasArea && node.text && !node.text->string.empty() && node.text->fontSize > 0) {
        cairo_save(cr);
        addShape(cr, w, h, radius);
        cairo_clip(cr);
        drawText(cr, *node.text, w, h, alpha);
        cairo_restore(cr);
    }
    if (node.children.empty()) return;
    if (node.clipsToBounds) {
        cairo_save(cr);
        addShape(cr, w, h, radius);
        cairo_clip(cr);
    }
    for (const Node& child : node.children)
        drawNode(cr, child, toDevice, alpha);
    if (node.clipsToBounds) cairo_restore(cr);
}

void Renderer::drawText(cairo_t* cr, const Text& text, double width, double height, double alpha) {
    cairo_set_font_face(cr, text.bold ? boldFace_ : regularFace_);
    cairo_set_font_size(cr, text.fontSize);
    setSource(cr, text.colour, alpha);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);

    const std::vector<std::string_view> lines = splitLines(text.string);
    const double blockHeight = font.height * double(lines.size() - 1) + font.ascent + font.descent;
    const double firstBaseline = (height - blockHeight) / 2 + font.ascent;
    std::string line;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        line.assign(lines[i]);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, line.c_str(), &extents);
        double x = 0;
        if (text.alignment == TextAlignment::Centre)
            x = (width - extents.x_advance) / 2;
        else if (text.alignment == TextAlignment::Right)
            x = width - extents.x_advance;
        cairo_move_to(cr, x, firstBaseline + font.height * double(i));
        cairo_show_text(cr, line.c_str());
    }
    cairo_new_path(cr);
}

Status Renderer::writePng(const std::string& path) const {
    if (frame_ == nullptr) return {"cannot write '" + path + "': no frame has been drawn"};
    const cairo_status_t status = cairo_surface_write_to_png(frame_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        return {"cannot write '" + path + "': " + cairo_status_to_string(status)};
    return {};
}

const std::uint8_t* Renderer::pixels() const {
    return frame_ ? cairo_image_surface_get_data(frame_) : nullptr;
}
int Renderer::pixelWidth() const {
    return frame_ ? cairo_image_surface_get_width(frame_) : 0;
}
int Renderer::pixelHeight() const {
    return frame_ ? cairo_image_surface_get_height(frame_) : 0;
}
int Renderer::stride() const {
    return frame_ ? cairo_image_surface_get_stride(frame_) : 0;
}

Rgba Renderer::pixelAt(int x, int y) const {
    if (frame_ == nullptr || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight())
        return {0, 0, 0, 0};
    std::uint32_t v;
    std::memcpy(&v, pixels() + std::ptrdiff_t(y) * stride() + std::ptrdiff_t(x) * 4, sizeof v);
    const double a = double(v >> 24);
    if (a == 0) return {0, 0, 0, 0};
    auto part = [&](int shift) { return std::min(1.0, double((v >> shift) & 0xff) / a); };
    return {part(16), part(8), part(0), a / 255};
}

void releaseProcessCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace render
