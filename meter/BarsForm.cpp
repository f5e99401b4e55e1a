#include "meter/BarsForm.h"

#include "meter/Elements.h"

namespace ondaline {

double barHeight(int k, double H, float m) {
    // (sign, divisor of H, multiple of m) per bar; a negative sign grows the bar upward.
    struct Row {
        int sign;
        double divisor;
        float multiple;
    };
    static const Row rows[13] = {
        {-1, 25, 1}, {+1, 25, 1}, {-1, 24, 2}, {+1, 24, 2}, {-1, 23, 3}, {+1, 24, 3}, {-1, 24, 4},
        {+1, 25, 3}, {-1, 25, 3}, {+1, 25, 2}, {-1, 25, 2}, {+1, 25, 1}, {-1, 25, 1},
    };
    // The index is not checked, so k must stay within 0 to 12.
    const Row& r = rows[k];
    double scaled = static_cast<double>(r.multiple * m);
    // With H = 480 and m = 10, bar 0 gives -(19.2 + 10) = -29.2 and bar 3 gives 20 + 20 = 40.
    return r.sign * (H / r.divisor + scaled);
}

void animateBars(const FormRun& run) {
    const double W = run.area.width, H = run.area.height;
    auto bars = elementsOf(Form::bars);
    for (int k = 0; k < 13; ++k)
        rt::send(
            bars[static_cast<std::size_t>(k)], &UIView::setFrame,
            CGRectMake(run.pageOffset + k * (W / 13), H / 2, W / 13, barHeight(k, H, run.level)));
}

std::vector<ElementShape> barsShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    std::vector<ElementShape> shapes;
    for (int k = 0; k < 13; ++k)
        shapes.push_back({CGRectMake(k * W / 13, H / 2, W / 13, barHeight(k, H, build.level)), {}});
    return shapes;
}

std::optional<CGRect> barsPlacedFrame(Placement placement, std::size_t, CGRect built,
                                      const FormBuild& build) {
    if (placement != Placement::companionPage) return std::nullopt;
    return CGRectOffset(built, build.screen.width, 0);
}

} // namespace ondaline
