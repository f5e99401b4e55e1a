// A contact sheet: frames of the screen side by side in a grid, each with a label under it, saved
// as one PNG (the demo's one-frame-per-form overview).
//
// Each frame is kept as a half-size copy when it is added, so a sheet of many frames holds little
// memory and does not depend on the renderer that drew them.
#pragma once

#include "device/render/Renderer.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace sim {

class ContactSheet {
public:
    ContactSheet() = default;
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // Copies the renderer's current frame under `label`; fails when it has drawn nothing.
    foundation::Status add(const std::string& label, const render::Renderer& frame);
    [[nodiscard]] std::size_t size() const { return cells_.size(); }
    [[nodiscard]] const std::vector<std::string>& labels() const { return labels_; }

    // Writes the grid, `columns` frames a row, as a PNG; fails when the sheet is empty.
    [[nodiscard]] foundation::Status writePng(const std::string& path, int columns = 4) const;
    void clear();

private:
    std::vector<cairo_surface_t*> cells_;
    std::vector<std::string> labels_;
};

} // namespace sim
