#include "device/sim/LiveOverlay.h"

#include "device/sim/LiveKeys.h"
#include "device/springboard/Springboard.h"

#include <algorithm>

namespace sim {

namespace {

render::Node textNode(const std::string& s, CGRect frame, double size, bool bold,
                      render::TextAlignment alignment = render::TextAlignment::Left) {
    render::Node n;
    n.frame = frame;
    render::Text t;
    t.string = s;
    t.fontSize = size;
    t.bold = bold;
    t.colour = render::Rgba{1, 1, 1, 1};
    t.alignment = alignment;
    n.text = t;
    return n;
}

} // namespace

render::Node keyHelpPanel(CGSize screen) {
    // Two columns, a row a key: the key, and what it does; then the first steps.
    const auto& keys = keyBindings();
    const auto& steps = firstStepsLines();
    const double row = 17, top = 12;
    render::Node panel;
    const double height = top * 2 + row * double(keys.size() + steps.size() + 3);
    panel.frame =
        CGRectMake(16, std::max(6.0, (screen.height - height) / 2), screen.width - 32, height);
    panel.background = render::Rgba{0, 0, 0, 0.82};
    panel.cornerRadius = 12;
    const double width = panel.frame.size.width;
    auto text = [&](const std::string& s, double x, double y, double w, bool bold) {
        panel.children.push_back(textNode(s, CGRectMake(x, y, w, row), 12, bold));
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text(keys[i].key, 14, top + row * double(i), 46, true);
        text(keys[i].label, 62, top + row * double(i), width - 70, false);
    }
    double y = top + row * double(keys.size()) + 4;
    text("Mouse: touches; wheel: pickers. Console: commands", 14, y, width - 20, false);
    y += row + 4;
    for (const std::string& line : steps) {
        text(line, 14, y, width - 20, false);
        y += row;
    }
    return panel;
}

std::string liveHint(const springboard::Springboard& host, bool visualizerOn) {
    if (!host.isBooted()) return {};
    if (!host.isDisplayOn()) return kDisplayOffHint;
    if (!visualizerOn) return kVisualizerOffHint;
    return {};
}

render::Node hintBand(const std::string& hint, CGSize screen) {
    // Two lines when the hint has a dash: what is so, then what to do.
    std::string first = hint, second;
    const std::string dash = " \u2014 ";
    if (auto at = hint.find(dash); at != std::string::npos) {
        first = hint.substr(0, at);
        second = hint.substr(at + dash.size());
    }
    const double line = 17, margin = 16;
    const double height = (second.empty() ? 1 : 2) * line + 10;
    render::Node band;
    band.frame = CGRectMake(margin, 50, screen.width - 2 * margin, height);
    band.background = render::Rgba{0.1, 0.1, 0.12, 0.78};
    band.cornerRadius = 10;
    const double w = band.frame.size.width;
    band.children.push_back(
        textNode(first, CGRectMake(0, 5, w, line), 13, true, render::TextAlignment::Centre));
    if (!second.empty())
        band.children.push_back(textNode(second, CGRectMake(0, 5 + line, w, line), 13, false,
                                         render::TextAlignment::Centre));
    return band;
}

} // namespace sim
