#include "device/render/Renderer.h"

#include "platform/foundation/FileIO.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    cairo_surface_destroy(scratch_);
    cairo_surface_destroy(wallpaper_);
    cairo_font_face_destroy(regularFace_);
    cairo_font_face_destroy(boldFace_);
}

foundation::Status Renderer::ensureFrame(int width, int height) {
    if (frame_ != nullptr && cairo_image_surface_get_width(frame_) == width &&
        cairo_image_surface_get_height(frame_) == height)
        return {};
    cairo_surface_destroy(frame_);
    drawnValid_ = false;
    frame_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (const cairo_status_t status = cairo_surface_status(frame_);
        status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(frame_);
        frame_ = nullptr;
        return foundation::Error{std::string("cannot make a frame of ") + std::to_string(width) +
                                 "x" + std::to_string(height) +
                                 " pixels: " + cairo_status_to_string(status)};
    }
    return {};
}

foundation::Status Renderer::ensureScratch(int width, int height) {
    if (scratch_ != nullptr && cairo_image_surface_get_width(scratch_) == width &&
        cairo_image_surface_get_height(scratch_) == height)
        return {};
    cairo_surface_destroy(scratch_);
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(scratch_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(scratch_);
        scratch_ = nullptr;
        return foundation::Error{"out of memory"};
    }
    return {};
}

foundation::Status Renderer::ensureWallpaper(const Wallpaper& wallpaper) {
    const int width = cairo_image_surface_get_width(frame_);
    const int height = cairo_image_surface_get_height(frame_);
    WallpaperKey key{wallpaper.imagePath, 0, 0, -1, wallpaper.colour, width, height};
    struct stat st {};
    if (!key.path.empty() && ::stat(key.path.c_str(), &st) == 0) {
        key.mtimeSec = st.st_mtim.tv_sec;
        key.mtimeNsec = st.st_mtim.tv_nsec;
        key.fileSize = st.st_size;
    }
    if (wallpaper_ != nullptr && key == wallpaperKey_) return foundation::failureIfAny(wallpaperError_);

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
        if (auto loaded = Image::fromPng(key.path); !loaded) {
            error = loaded.error();
        } else {
            const std::shared_ptr<const Image>& image = *loaded;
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
    wallpaperRedrawn_ = true;
    return foundation::failureIfAny(error);
}

namespace {

// Every pixel a shape of the given size can touch once transformed to the device (one pixel more
// on each side for antialiasing), inside `within`.
PixelRect deviceBox(const CGAffineTransform& toDevice, double w, double h, const PixelRect& within) {
    const CGRect r = CGRectApplyAffineTransform(CGRectMake(0, 0, w, h), toDevice);
    double x0 = std::floor(r.origin.x) - 1, y0 = std::floor(r.origin.y) - 1;
    double x1 = std::ceil(r.origin.x + r.size.width) + 1;
    double y1 = std::ceil(r.origin.y + r.size.height) + 1;
    if (!(x0 == x0 && y0 == y0 && x1 == x1 && y1 == y1)) return {}; // NaN
    x0 = std::max(x0, double(within.x));
    y0 = std::max(y0, double(within.y));
    x1 = std::min(x1, double(within.x) + within.width);
    y1 = std::min(y1, double(within.y) + within.height);
    if (!(x1 > x0 && y1 > y0)) return {};
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

// The pixels a rectangle of the device [x0, x1) × [y0, y1) covers at all (far outside the frame
// on any side: as far as the largest frame reaches).
PixelRect pixelsReached(double x0, double y0, double x1, double y1) {
    auto bounded = [](double v) { return std::clamp(v, -kMaxPixels, kMaxPixels); };
    const double left = bounded(std::floor(x0)), top = bounded(std::floor(y0));
    const double right = bounded(std::ceil(x1)), bottom = bounded(std::ceil(y1));
    if (!(right > left && bottom > top)) return {}; // empty, or NaN
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// A plain rectangle: a background alone, square corners and no turn, so that how much it covers a
// pixel is how much it covers the pixel's column times how much it covers its row.
bool isPlainRectangle(const CGAffineTransform& t, double radius, bool imageOrText) {
    return !imageOrText && radius <= 0 && t.b == 0 && t.c == 0;
}

// Where a side of an upright node lands on the device: from `origin` over `scale · length`, as
// Cairo's own transform of the node's corners computes it.
void deviceSpan(double origin, double scale, double length, double& lo, double& hi) {
    const double end = scale * length + origin;
    lo = std::min(origin, end);
    hi = std::max(origin, end);
}

// Copies the rectangles' pixels between two image surfaces of the same size and format (the
// caller flushes and marks them); false when either has no pixels (a surface Cairo could not
// make).
bool copyPixels(cairo_surface_t* to, cairo_surface_t* from, const std::vector<PixelRect>& rects) {
    std::uint8_t* const target = cairo_image_surface_get_data(to);
    const std::uint8_t* const source = cairo_image_surface_get_data(from);
    if (target == nullptr || source == nullptr) return false;
    const int stride = cairo_image_surface_get_stride(to);
    for (const PixelRect& r : rects)
        for (int y = r.y; y < r.y + r.height; ++y) {
            const std::ptrdiff_t at = std::ptrdiff_t(y) * stride + std::ptrdiff_t(r.x) * 4;
            std::memcpy(target + at, source + at, std::size_t(r.width) * 4);
        }
    return true;
}

void setMatrix(cairo_t* cr, const CGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_set_matrix(cr, &m);
}

} // namespace

PixelRect Renderer::damageBounds() const {
    PixelRect bounds;
    for (const PixelRect& r : damage_.rects())
        bounds = boundingBox(bounds, r);
    return bounds;
}

foundation::Status Renderer::render(const Scene& scene) {
    ++renders_;
    foundation::Status drawn = draw(scene);
    damageHistory_.push_back(damage_.rects());
    if (damageHistory_.size() > kDamageHistory) damageHistory_.pop_front();
    return drawn;
}

std::optional<std::vector<PixelRect>> Renderer::damageSince(std::uint64_t render) const {
    if (render > renders_ || renders_ - render > damageHistory_.size()) return std::nullopt;
    Damage since;
    for (auto it = damageHistory_.end() - std::ptrdiff_t(renders_ - render);
         it != damageHistory_.end(); ++it)
        for (const PixelRect& r : *it)
            since.add(r);
    return since.rects();
}

foundation::Status Renderer::draw(const Scene& scene) {
    const double w = scene.size.width * scene.scale, h = scene.size.height * scene.scale;
    if (!(scene.size.width > 0 && scene.size.height > 0 && scene.scale > 0) || !(w < kMaxPixels) ||
        !(h < kMaxPixels)) {
        damage_.clear();
        return foundation::Error{"cannot draw a scene of " + std::to_string(scene.size.width) +
                                 "x" + std::to_string(scene.size.height) + " points at scale " +
                                 std::to_string(scene.scale)};
    }
    const int pixelsWide = std::max(1, int(std::lround(w)));
    const int pixelsHigh = std::max(1, int(std::lround(h)));
    if (foundation::Status s = ensureFrame(pixelsWide, pixelsHigh); !s) return s;
    const foundation::Status wallpaper = ensureWallpaper(scene.wallpaper);
    const bool whole = !drawnValid_ || wallpaperRedrawn_;
    wallpaperRedrawn_ = false;

    DisplayList list;
    list.items.reserve(drawn_.items.size()); // a screen mostly shows what it showed
    list.clips.reserve(drawn_.clips.size());
    const PixelRect frameBox{0, 0, pixelsWide, pixelsHigh};
    const CGAffineTransform pointsToPixels = CGAffineTransformMakeScale(scene.scale, scene.scale);
    for (const Node& root : scene.roots)
        collect(list, root, pointsToPixels, 1, -1, frameBox);

    // The damage: where an item differs from the one drawn at its place in the list last time,
    // both where it was and where it is now.
    damage_.clear();
    if (whole) {
        damage_.add(frameBox);
    } else {
        const std::size_t n = std::max(list.items.size(), drawn_.items.size());
        for (std::size_t i = 0; i < n; ++i) {
            if (i >= drawn_.items.size()) {
                damage_.add(list.items[i].box);
            } else if (i >= list.items.size()) {
                damage_.add(drawn_.items[i].box);
            } else if (!sameItem(drawn_, drawn_.items[i], list, list.items[i])) {
                addChange(drawn_, drawn_.items[i], list, list.items[i]);
            }
        }
    }
    if (damage_.empty()) {
        drawn_ = std::move(list);
        return wallpaper;
    }

    // Every pixel of the damage is drawn again from the wallpaper up, with each item that touches
    // it, and nothing outside it changes. Cairo composites a shape it has to cut (at a clip, or
    // at the edge of a smaller surface) a little differently, by one or a few in a channel, and
    // the frame must not depend on what changed: so a plain rectangle is cut to the damage here,
    // along whole pixels where no coverage changes, and any other item touching a damage
    // rectangle is drawn in full on a frame-sized scratch surface, from which only that rectangle
    // is copied. A rectangle that holds every other item touching it whole (a shape that moved
    // inside it), or that only plain rectangles touch, or a frame drawn whole, is drawn straight
    // into the frame: drawn in full there, such an item changes no pixel outside it.
    const std::vector<PixelRect>& rects = damage_.rects();
    const bool everything = rects.size() == 1 && rects[0] == frameBox;
    std::vector<PixelRect> direct, viaScratch;
    for (const PixelRect& r : rects) {
        const bool cut = everything || std::none_of(list.items.begin(), list.items.end(),
                                                    [&](const Item& item) {
                                                        return !item.plain && r.overlaps(item.box) &&
                                                               intersection(r, item.box) != item.box;
                                                    });
        (cut ? direct : viaScratch).push_back(r);
    }
    cairo_status_t status = drawRects(frame_, list, direct);
    if (!viaScratch.empty()) {
        if (foundation::Status s = ensureScratch(pixelsWide, pixelsHigh); !s) {
            drawnValid_ = false;
            return s;
        }
        const cairo_status_t scratchStatus = drawRects(scratch_, list, viaScratch);
        if (status == CAIRO_STATUS_SUCCESS) status = scratchStatus;
        cairo_surface_flush(frame_);
        if (!copyPixels(frame_, scratch_, viaScratch) && status == CAIRO_STATUS_SUCCESS)
            status = CAIRO_STATUS_NO_MEMORY;
        cairo_surface_mark_dirty(frame_);
    }
    cairo_surface_flush(frame_);

    if (status != CAIRO_STATUS_SUCCESS) {
        // What the frame holds is unknown: the next one is drawn whole.
        drawnValid_ = false;
        damage_.clear();
        damage_.add(frameBox);
        return foundation::Error{std::string("cannot draw the scene: ") +
                                 cairo_status_to_string(status)};
    }
    drawn_ = std::move(list);
    drawnValid_ = true;
    return wallpaper;
}

// Draws the wallpaper and every item touching `rects` onto `target` (the frame or the scratch
// surface, both frame-sized): plain rectangles cut to the rectangles, and other items whole.
cairo_status_t Renderer::drawRects(cairo_surface_t* target, const DisplayList& list,
                                   const std::vector<PixelRect>& rects) const {
    if (rects.empty()) return CAIRO_STATUS_SUCCESS;
    // The wallpaper under the rectangles is its cached pixels, copied in: whole pixels of a
    // surface of the same size and format, which is what Cairo's own copy would give, without
    // setting up a composite for a few rows.
    cairo_surface_flush(target);
    if (!copyPixels(target, wallpaper_, rects)) return CAIRO_STATUS_NO_MEMORY;
    cairo_surface_mark_dirty(target);
    cairo_t* cr = cairo_create(target);
    cairo_save(cr); // no clip: each item's own clips go on this
    int clip = -1;
    auto touched = [&](const Item& item) {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const PixelRect& r) { return r.overlaps(item.box); });
    };
    const std::vector<Item>& items = list.items;
    std::vector<const Item*> group;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (!touched(item)) continue;
        if (item.plain) {
            if (clip != -1) {
                cairo_restore(cr);
                cairo_save(cr);
                clip = -1;
            }
            cairo_identity_matrix(cr);
            // With it, the plain rectangles drawn next of the same colour and alpha, as long as
            // no two of them share a pixel (the bars of a form): one fill of them all gives every
            // pixel what a fill of each would, and costs one composite instead of one each.
            group.assign(1, &item);
            std::size_t next = i + 1;
            for (; next < items.size(); ++next) {
                const Item& other = items[next];
                if (!touched(other)) continue; // draws nothing here, in any order
                if (!other.plain || other.background != item.background ||
                    other.alpha != item.alpha ||
                    std::any_of(group.begin(), group.end(),
                                [&](const Item* g) { return g->box.overlaps(other.box); }))
                    break;
                group.push_back(&other);
            }
            for (const Item* g : group)
                for (const PixelRect& r : rects)
                    if (r.overlaps(g->box)) addPlainPart(cr, *g, r);
            setSource(cr, *item.background, item.alpha);
            cairo_fill(cr);
            i = next - 1;
            continue;
        }
        if (item.clip != clip) {
            cairo_restore(cr);
            cairo_save(cr);
            applyClips(cr, list, item.clip);
            clip = item.clip;
        }
        paintItem(cr, item);
    }
    cairo_restore(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    return status;
}

void Renderer::collect(DisplayList& list, const Node& node, const CGAffineTransform& parentToDevice,
                       double parentAlpha, int clip, const PixelRect& clipBox) const {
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

    const double radius =
        node.cornerRadius > 0 ? std::min(node.cornerRadius, std::min(w, h) / 2) : 0;
    const bool hasArea = w > 0 && h > 0;
    const PixelRect box = hasArea ? deviceBox(toDevice, w, h, clipBox) : PixelRect{};

    if (!box.empty()) {
        Item item{toDevice, w, h, radius, alpha, {}, {}, {}, clip, box};
        if (node.background && node.background->a > 0) item.background = *node.background;
        item.image = node.image;
        if (node.text && !node.text->string.empty() && node.text->fontSize > 0)
            item.text = *node.text;
        if (clip < 0 && item.background &&
            isPlainRectangle(toDevice, radius, item.image || item.text)) {
            item.plain = true;
            deviceSpan(toDevice.tx, toDevice.a, w, item.x0, item.x1);
            deviceSpan(toDevice.ty, toDevice.d, h, item.y0, item.y1);
            // Its box is exactly the pixels its sides reach into: antialiasing leaves every pixel
            // outside [floor, ceil) on both axes as it was. So a bar growing up from a line and
            // one growing down from it share no pixel.
            item.box = intersection(pixelsReached(item.x0, item.y0, item.x1, item.y1), box);
        }
        if (item.background || item.image || item.text) list.items.push_back(std::move(item));
    }
    if (node.children.empty()) return;
    int childClip = clip;
    PixelRect childBox = clipBox;
    if (node.clipsToBounds) {
        list.clips.push_back(Clip{toDevice, w, h, radius, clip, box});
        childClip = int(list.clips.size()) - 1;
        childBox = box;
    }
    for (const Node& child : node.children)
        collect(list, child, toDevice, alpha, childClip, childBox);
}

namespace {

// The pixels [from, to) along one axis that two spans cover alike: all of them when the spans
// have the same ends, else the ones both cover whole.
void sameCoverage(double a0, double a1, double b0, double b1, int& from, int& to) {
    if (a0 == b0 && a1 == b1) {
        from = std::numeric_limits<int>::min() / 2;
        to = std::numeric_limits<int>::max() / 2;
        return;
    }
    from = int(std::ceil(std::max(a0, b0)));
    to = int(std::floor(std::min(a1, b1)));
}

// Adds the parts of `a` outside `hole`: up to four rectangles.
void addOutside(Damage& damage, const PixelRect& a, const PixelRect& hole) {
    const PixelRect h = intersection(a, hole);
    if (h.empty()) {
        damage.add(a);
        return;
    }
    damage.add({a.x, a.y, a.width, h.y - a.y});                                 // above
    damage.add({a.x, h.y + h.height, a.width, a.y + a.height - h.y - h.height}); // below
    damage.add({a.x, h.y, h.x - a.x, h.height});                                 // left
    damage.add({h.x + h.width, h.y, a.x + a.width - h.x - h.width, h.height});   // right
}

} // namespace

// An item that changed is damage where it was and where it is, except where a plain rectangle
// of the same colour covered pixels alike before and after: a bar that grows changes only its end.
void Renderer::addChange(const DisplayList& before, const Item& was, const DisplayList& after,
                         const Item& is) {
    // Plain rectangles are unclipped, and collect() has placed their sides on the device.
    if (!(was.plain && is.plain && was.background == is.background && was.alpha == is.alpha)) {
        damage_.add(was.box);
        damage_.add(is.box);
        return;
    }
    int x0, x1, y0, y1;
    sameCoverage(was.x0, was.x1, is.x0, is.x1, x0, x1);
    sameCoverage(was.y0, was.y1, is.y0, is.y1, y0, y1);
    PixelRect hole;
    if (x1 > x0 && y1 > y0)
        hole = intersection(intersection({x0, y0, x1 - x0, y1 - y0}, was.box), is.box);
    addOutside(damage_, was.box, hole);
    addOutside(damage_, is.box, hole);
}

bool Renderer::sameClips(const DisplayList& a, int ca, const DisplayList& b, int cb) {
    while (ca >= 0 && cb >= 0) {
        const Clip& x = a.clips[std::size_t(ca)];
        const Clip& y = b.clips[std::size_t(cb)];
        if (!(x.toDevice == y.toDevice && x.width == y.width && x.height == y.height &&
              x.radius == y.radius && x.box == y.box))
            return false;
        ca = x.parent;
        cb = y.parent;
    }
    return ca < 0 && cb < 0;
}

bool Renderer::sameItem(const DisplayList& a, const Item& x, const DisplayList& b, const Item& y) {
    return x.toDevice == y.toDevice && x.width == y.width && x.height == y.height &&
           x.radius == y.radius && x.alpha == y.alpha && x.background == y.background &&
           x.image == y.image && x.text == y.text && x.box == y.box &&
           sameClips(a, x.clip, b, y.clip);
}

// The item's clips, outermost first, each in its own node's coordinates.
void Renderer::applyClips(cairo_t* cr, const DisplayList& list, int clip) const {
    std::vector<int> chain;
    for (int c = clip; c >= 0; c = list.clips[std::size_t(c)].parent)
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Clip& c = list.clips[std::size_t(*it)];
        setMatrix(cr, c.toDevice);
        addShape(cr, c.width, c.height, c.radius);
        cairo_clip(cr);
    }
}

void Renderer::addPlainPart(cairo_t* cr, const Item& item, const PixelRect& area) {
    const double x0 = std::max(item.x0, double(area.x));
    const double y0 = std::max(item.y0, double(area.y));
    const double x1 = std::min(item.x1, double(area.x + area.width));
    const double y1 = std::min(item.y1, double(area.y + area.height));
    if (!(x1 > x0 && y1 > y0)) return;
    // Corners, not a corner and a size: Cairo turns each coordinate into its fixed point on its
    // own, so an edge lands on the same spot however the rectangle was cut.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x0, y1);
    cairo_close_path(cr);
}

void Renderer::paintItem(cairo_t* cr, const Item& item) const {
    setMatrix(cr, item.toDevice);
    const double w = item.width, h = item.height;
    if (item.background) {
        addShape(cr, w, h, item.radius);
        setSource(cr, *item.background, item.alpha);
        cairo_fill(cr);
    }
    if (item.image) {
        cairo_save(cr);
        addShape(cr, w, h, item.radius);
        cairo_clip(cr);
        cairo_scale(cr, w / item.image->width(), h / item.image->height());
        cairo_set_source_surface(cr, item.image->surface(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_paint_with_alpha(cr, item.alpha);
        cairo_restore(cr);
    }
    if (item.text) {
        cairo_save(cr);
        addShape(cr, w, h, item.radius);
        cairo_clip(cr);
        drawText(cr, *item.text, w, h, item.alpha);
        cairo_restore(cr);
    }
}

void Renderer::drawText(cairo_t* cr, const Text& text, double width, double height,
                        double alpha) const {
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

double textAdvance(std::string_view text, double size, bool bold) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    const std::string line(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return extents.x_advance;
}

foundation::Status writeSurfacePng(cairo_surface_t* surface, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return foundation::Error{"cannot write '" + path + "': " + cairo_status_to_string(status)};
    // A rename would replace a folder, FIFO or device there (/dev/full) with a plain file.
    struct stat there {};
    if (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
        return foundation::Error{"cannot write '" + path +
                                 "': it is not a regular file; nothing was written"};
    int error = 0;
    if (!foundation::file::write(path, bytes, true, &error))
        return foundation::Error{"cannot write '" + path + "': " + std::strerror(error) +
                                 " (a file already there is left as it was)"};
    return {};
}

foundation::Status Renderer::writePng(const std::string& path) const {
    if (frame_ == nullptr)
        return foundation::Error{"cannot write '" + path + "': no frame has been drawn"};
    return writeSurfacePng(frame_, path);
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
