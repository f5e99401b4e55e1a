#include "meter/CirclesForm.h"

#include "meter/Elements.h"

namespace ondaline {

CGRect circleFrame(std::size_t i, float m, std::int32_t c, CGSize area, double x0) {
    // The quarter each circle grows into: (x sign, y sign). The corner point moves by the level and
    // the side takes the same signs.
    static const int quarters[4][2] = {{+1, +1}, {-1, -1}, {-1, +1}, {+1, -1}};
    const int sx = quarters[i][0], sy = quarters[i][1];
    const double side = static_cast<double>(5 * m + c);
    const double dm = static_cast<double>(m);
    const double cx = x0 + area.width / 2, cy = area.height / 2;
    return CGRectMake(cx + sx * dm, cy + sy * dm, sx * side, sy * side);
}

void animateCircles(const FormRun& run) {
    const float m = run.level;
    const std::int32_t c = circleSize;
    auto circles = elementsOf(Form::circles);

    // The radius comes first so that both it and the frames follow the same level.
    const double radius = static_cast<double>((c + 5 * m) / 2);
    for (auto& circle : circles)
        rt::send(rt::send(circle, &UIView::layer), &CALayer::setCornerRadius, radius);
    for (std::size_t i = 0; i < circles.size(); ++i)
        rt::send(circles[i], &UIView::setFrame, circleFrame(i, m, c, run.area, run.pageOffset));
}

std::vector<ElementShape> circlesShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    const float m = build.level;
    const std::int32_t c = build.sizeUnit;
    const double plus = widen(c + m), minus = widen(c - m);
    const double rPlus = widen((c + m) / 2), rMinus = widen((c - m) / 2);
    return {
        {CGRectMake(W / 2, H / 2, plus, plus), rPlus},
        {CGRectMake(W / 2, H / 2, -minus, -minus), rMinus},
        {CGRectMake(W / 2, H / 2, -minus, minus), rMinus},
        {CGRectMake(W / 2, H / 2, minus, -minus), rMinus},
    };
}

std::optional<CGRect> circlesPlacedFrame(Placement placement, std::size_t i, CGRect,
                                         const FormBuild& build) {
    if (placement == Placement::host) return std::nullopt;
    const double pageShift = placement == Placement::companionPage ? build.screen.width : 0;
    return circleFrame(i, build.level, build.sizeUnit, build.screen, pageShift);
}

} // namespace ondaline
