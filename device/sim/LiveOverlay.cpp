/*
 * Builds the key panel as a scene node: a dark rounded box with a row for each binding, followed
 * by two lines on the mouse and the console. Its rows come from the same table as the text help,
 * so the panel grows with it.
 */
#include "device/sim/LiveOverlay.h"

#include "device/sim/LiveKeys.h"

#include <algorithm>

namespace sim {

render::Node keyHelpPanel(CGSize screen) {
    // Two columns, a row a key: the key, and what it does.
    const auto& keys = keyBindings();
    const double row = 19, top = 14;
    render::Node panel;
    // Three extra rows hold the two closing lines and their gap: 15 keys give 28 + 19 × 18 = 370
    // points, placed 99 down on a 568-point screen.
    const double height = top * 2 + row * double(keys.size() + 3);
    panel.frame =
        CGRectMake(24, std::max(10.0, (screen.height - height) / 2), screen.width - 48, height);
    panel.background = render::Rgba{0, 0, 0, 0.82};
    panel.cornerRadius = 12;
    auto text = [&](const std::string& s, double x, double y, double w, bool bold) {
        render::Node n;
        n.frame = CGRectMake(x, y, w, row);
        render::Text t;
        t.string = s;
        t.fontSize = 13;
        t.bold = bold;
        t.colour = render::Rgba{1, 1, 1, 1};
        n.text = t;
        panel.children.push_back(n);
    };
    const double width = panel.frame.size.width;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text(keys[i].key, 16, top + row * double(i), 50, true);
        text(keys[i].label, 70, top + row * double(i), width - 80, false);
    }
    const double y = top + row * double(keys.size()) + 8;
    text("Mouse: touches; wheel: pickers", 16, y, width - 24, false);
    text("Console: script commands", 16, y + row, width - 24, false);
    return panel;
}

} // namespace sim
