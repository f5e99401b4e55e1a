#include "meter/BladeForm.h"

#include "meter/Elements.h"

#include <cstdint>

namespace ondaline {

namespace {

struct BandStep {
    float stepDivisor[4]; // the step is m divided by this, per element
    float turnDivisor[4]; // the turn is m divided by this; 0: no turn in this band
};

// `elementViews[0]` .. `elementViews[3]` per band, loudest band first.
const BandStep kBands[7] = {
    {{2, 3, 4, 4}, {1, 1, 1, 1}},     // m > 55
    {{3, 4, 5, 5}, {1, 1, 2, 2}},     // 50 < m <= 55
    {{4, 5, 6, 6}, {1, 1, 3, 3}},     // 40 < m <= 50
    {{5, 6, 7, 7}, {0, 0, 0, 0}},     // 30 < m <= 40
    {{7, 8, 9, 9}, {0, 0, 0, 0}},     // 20 < m <= 30
    {{9, 10, 11, 11}, {0, 0, 0, 0}},  // 10 < m <= 20
    {{10, 11, 12, 12}, {0, 0, 0, 0}}, // m <= 10
};

// The direction each element steps in, in its own frame: up, down, right, left.
const int kDirection[4][2] = {{0, -1}, {0, +1}, {+1, 0}, {-1, 0}};

// The push of a reset: m/3 for `elementViews[0]`, m/2 for the others.
double resetPush(std::size_t element, float m) {
    return static_cast<double>(element == 0 ? m / 3 : m / 2);
}

void stepElement(Ref<UIView>& view, std::size_t element, float m, double pageLeft, CGSize area) {
    const CGRect shown = rt::send(
        rt::send(rt::send(view, &UIView::layer), &CALayer::presentationLayer), &CALayer::frame);
    const double x = shown.origin.x, y = shown.origin.y;
    const double e = resetPush(element, m);
    if (x <= pageLeft) {
        rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(e, 0));
    } else if (x >= pageLeft + area.width) {
        rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(-e, 0));
    } else if (y <= 0) {
        rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(0, e));
    } else if (y >= area.height) {
        rt::send(view, &UIView::setTransform, CGAffineTransformMakeTranslation(0, -e));
    } else {
        const BandStep& band = kBands[bladeBand(m)];
        const double step = static_cast<double>(m / band.stepDivisor[element]);
        rt::send(view, &UIView::setTransform,
                 CGAffineTransformTranslate(rt::send(view, &UIView::transform),
                                            kDirection[element][0] * step,
                                            kDirection[element][1] * step));
        if (const float turn = band.turnDivisor[element]; turn != 0)
            rt::send(view, &UIView::setTransform,
                     CGAffineTransformRotate(rt::send(view, &UIView::transform),
                                             static_cast<double>(m / turn)));
    }
}

} // namespace

std::size_t bladeBand(float m) {
    const float limits[6] = {55.0f, 50.0f, 40.0f, 30.0f, 20.0f, 10.0f};
    std::size_t band = 0;
    while (band < 6 && !(m > limits[band]))
        ++band;
    return band;
}

void animateBlade(const FormRun& run) {
    // The page's left edge: the screen width cut to a whole number on the companion's second page.
    const double pageLeft = static_cast<double>(static_cast<std::int32_t>(run.pageOffset));
    auto blades = elementsOf(Form::blade);
    for (std::size_t i = 0; i < blades.size(); ++i)
        stepElement(blades[i], i, run.level, pageLeft, run.area);
}

std::vector<ElementShape> bladeShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    return {
        {CGRectMake(W / 2, H / 2, W / 15, 1.5 * W / 15), {}},
        {CGRectMake(W / 2, H / 2, W / 15, 1.5 * W / 15), {}},
        {CGRectMake(W / 2, H / 2, 1.5 * W / 15, W / 15), {}},
        {CGRectMake(W / 2, H / 2, 1.5 * W / 15, W / 15), {}},
    };
}

std::optional<CGRect> bladePlacedFrame(Placement placement, std::size_t, CGRect built,
                                       const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    switch (placement) {
    case Placement::host:
        return std::nullopt;
    case Placement::companionMusic:
        return withOrigin(built, W / 2, H / 2);
    case Placement::companionPage:
        return withOrigin(built, 1.5 * W, H / 2);
    }
    return std::nullopt;
}

} // namespace ondaline
