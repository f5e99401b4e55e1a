/*
 * Keeps shrunken frames as cairo surfaces and later composes them into one picture. add() pushes a
 * surface and its label together, so cells_ and labels_ stay the same length and writePng() can
 * pair them by index. The surfaces are owned here through raw pointers; clear(), which the
 * destructor also runs, frees them and leaves the sheet ready for new frames.
 */
#include "device/sim/ContactSheet.h"

#include <algorithm>

namespace sim {

using foundation::Error;

namespace {

constexpr double kShrink = 0.5;
constexpr int kGap = 12;
constexpr int kLabelHeight = 36;

} // namespace

ContactSheet::~ContactSheet() {
    clear();
}

void ContactSheet::clear() {
    for (cairo_surface_t* s : cells_)
        cairo_surface_destroy(s);
    cells_.clear();
    labels_.clear();
}

foundation::Status ContactSheet::add(const std::string& label, const render::Renderer& frame) {
    if (frame.surface() == nullptr) return Error{"contact sheet: nothing has been drawn yet"};
    // At least one pixel, since half of a 1-pixel side truncates to 0.
    const int w = std::max(1, static_cast<int>(frame.pixelWidth() * kShrink));
    const int h = std::max(1, static_cast<int>(frame.pixelHeight() * kShrink));
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(cell);
    // The factors come from the truncated size, not from kShrink, so the whole frame fills the
    // cell: a width of 321 becomes 160, scaled by 160/321.
    cairo_scale(cr, double(w) / frame.pixelWidth(), double(h) / frame.pixelHeight());
    cairo_set_source_surface(cr, frame.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // When cairo cannot make a surface it returns one in an error state, not null, so the failure
    // shows here.
    if (cairo_surface_status(cell) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(cell);
        return Error{"contact sheet: out of memory"};
    }
    cells_.push_back(cell);
    labels_.push_back(label);
    return {};
}

foundation::Status ContactSheet::writePng(const std::string& path, int columns) const {
    if (cells_.empty()) return Error{"contact sheet: no frames were added"};
    // Fewer frames than columns narrow the grid: 3 frames with 4 columns asked for give 3.
    columns = std::clamp(columns, 1, static_cast<int>(cells_.size()));
    // Rounds up: 5 frames in 4 columns give (5 + 3) / 4 = 2 rows.
    const int rows = (static_cast<int>(cells_.size()) + columns - 1) / columns;
    int cellW = 0, cellH = 0;
    for (cairo_surface_t* c : cells_) {
        cellW = std::max(cellW, cairo_image_surface_get_width(c));
        cellH = std::max(cellH, cairo_image_surface_get_height(c));
    }
    // One gap before the first cell and one after each: 4 columns of 320 pixels give 12 + 4 * 332
    // = 1340.
    const int width = kGap + columns * (cellW + kGap);
    const int height = kGap + rows * (cellH + kLabelHeight + kGap);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        const double x = kGap + col * (cellW + kGap),
                     y = kGap + row * (cellH + kLabelHeight + kGap);
        cairo_set_source_surface(cr, cells_[i], x, y);
        cairo_paint(cr);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, labels_[i].c_str(), &ext);
        cairo_set_source_rgb(cr, 1, 1, 1);
        // The bearings are the ink's offset from the pen position; subtracting them centres the
        // visible text.
        cairo_move_to(cr, x + (cellW - ext.width) / 2 - ext.x_bearing,
                      y + cellH + kLabelHeight / 2.0 - ext.height / 2 - ext.y_bearing);
        cairo_show_text(cr, labels_[i].c_str());
    }
    cairo_destroy(cr);
    foundation::Status written = render::writeSurfacePng(sheet, path);
    cairo_surface_destroy(sheet);
    if (!written) return Error{"contact sheet: " + written.error()};
    return {};
}

} // namespace sim
