/*
 * Turns the key list and the hint text into render nodes that a caller can append to a scene;
 * nothing here draws or keeps state between calls. Both builders break their text with the same
 * measuring wrapper first, because the number of lines decides how tall the box is, and then place
 * one text node a line as children, in coordinates that start at the box's corner. Choosing the
 * hint is separate from laying it out: one function picks the string from the phone's state,
 * another splits and styles it.
 */
#include "device/sim/LiveOverlay.h"

#include "device/sim/LiveKeys.h"
#include "device/springboard/Springboard.h"

#include "device/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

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

// `text` broken into lines at spaces, each at most `width` points wide as the renderer draws it
// (a word longer than that stands alone).
std::vector<std::string> wrapped(const std::string& text, double width, double size, bool bold) {
    // Splitting on whitespace folds runs of spaces and line breaks into one space, and empty text
    // gives no lines at all, which the hint band relies on for a hint without a second part.
    std::vector<std::string> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // The candidate is measured whole, spaces included, before it is accepted. The test for an
        // empty line lets an overlong word through and keeps an empty line from being pushed ahead
        // of it.
        if (!line.empty() && render::textAdvance(longer, size, bold) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

render::Node keyHelpPanel(CGSize screen) {
    // Two columns, a row a key: the key, and what it does; then the first steps, wrapped.
    const auto& keys = keyBindings();
    const double row = 17, top = 12, size = 12;
    render::Node panel;
    const double width = screen.width - 32;
    // On a screen 320 points wide the panel is 288 and the text wraps at 252; starting at x 14, it
    // ends 22 points short of the panel's right edge.
    const double textWidth = width - 36; // a margin for the measure's rounding
    std::vector<std::string> notes = wrapped("Mouse: touches; the wheel turns pickers. Console: "
                                             "any script command.",
                                             textWidth, size, false);
    std::vector<std::vector<std::string>> steps;
    std::size_t stepLines = 0;
    for (const std::string& paragraph : firstStepsLines()) {
        steps.push_back(wrapped(paragraph, textWidth, size, false));
        stepLines += steps.back().size();
    }
    const double gap = 4; // between paragraphs
    // This sum must match the placement below: a row for each line, a gap before each paragraph,
    // and one more gap for the 4 points between the keys and the notes.
    const double height = top * 2 + row * double(keys.size() + notes.size() + stepLines) +
                          gap * double(steps.size() + 1);
    // Centred vertically, but a panel taller than the screen starts at 6, so the first keys stay
    // in view.
    panel.frame = CGRectMake(16, std::max(6.0, (screen.height - height) / 2), width, height);
    panel.background = render::Rgba{0, 0, 0, 0.85};
    panel.cornerRadius = 12;
    auto text = [&](const std::string& s, double x, double y, double w, bool bold) {
        panel.children.push_back(textNode(s, CGRectMake(x, y, w, row), size, bold));
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text(keys[i].key, 14, top + row * double(i), 46, true);
        text(keys[i].label, 62, top + row * double(i), width - 70, false);
    }
    double y = top + row * double(keys.size()) + 4;
    for (const std::string& line : notes) {
        text(line, 14, y, textWidth, false);
        y += row;
    }
    for (const auto& paragraph : steps) {
        y += gap;
        for (const std::string& line : paragraph) {
            text(line, 14, y, textWidth, false);
            y += row;
        }
    }
    return panel;
}

std::string liveHint(const springboard::Springboard& host, bool visualizerOn) {
    // The order sets the priority: an unbooted phone gets no hint, and a dark display hides the
    // visualizer hint even when both apply.
    if (!host.isBooted()) return {};
    if (!host.isDisplayOn()) return kDisplayOffHint;
    if (!visualizerOn) return kVisualizerOffHint;
    return {};
}

render::Node hintBand(const std::string& hint, CGSize screen) {
    // What is so, in bold, then what to do (the parts either side of the dash), each wrapped;
    // under the clock and the date, above the middle of the screen.
    const double line = 17, margin = 16, size = 13;
    const double width = screen.width - 2 * margin;
    std::string first = hint, second;
    const std::string dash = " \u2014 ";
    if (auto at = hint.find(dash); at != std::string::npos) {
        first = hint.substr(0, at);
        // Sizes here count bytes, and the dash takes several in UTF-8, so the skip uses the
        // separator's own size.
        second = hint.substr(at + dash.size());
    }
    std::vector<std::pair<std::string, bool>> lines;
    for (const std::string& l : wrapped(first, width - 16, size, true))
        lines.emplace_back(l, true);
    for (const std::string& l : wrapped(second, width - 16, size, false))
        lines.emplace_back(l, false);
    render::Node band;
    // Two lines give a height of 2 * 17 + 10 = 44, which leaves 5 points above and below the text;
    // on a screen 568 high the band starts at 159.
    band.frame =
        CGRectMake(margin, std::round(screen.height * 0.28), width, double(lines.size()) * line + 10);
    band.background = render::Rgba{0.1, 0.1, 0.12, 0.78};
    band.cornerRadius = 10;
    for (std::size_t i = 0; i < lines.size(); ++i)
        band.children.push_back(textNode(lines[i].first,
                                         CGRectMake(0, 5 + line * double(i), width, line), size,
                                         lines[i].second, render::TextAlignment::Centre));
    return band;
}

} // namespace sim
