#include "meter/CirclesForm.h"

#include "meter/Elements.h"
#include "meter/MeterState.h"
#include "meter/PageOffset.h"

namespace ondaline {

void animateCircles() {
    const float m = meter;
    const std::int32_t c = circleSize;
    auto circles = elementsOf(Form::circles);

    // The radius comes first so that both it and the frames follow the same level.
    const double radius = static_cast<double>((c + 5 * m) / 2);
    for (auto* circle : circles)
        rt::send(rt::send(*circle, &UIView::layer), &CALayer::setCornerRadius, radius);

    const double x0 = pageOffsetX0();
    const double side = static_cast<double>(5 * m + c);
    const double dm = static_cast<double>(m);
    const double cx = x0 + screenWidth() / 2, cy = screenHeight() / 2;
    // The quarter each circle grows into: (x sign, y sign), lower right, upper left, lower left,
    // upper right. The corner point moves by the level and the side takes the same signs.
    static const int quarters[4][2] = {{+1, +1}, {-1, -1}, {-1, +1}, {+1, -1}};
    for (std::size_t i = 0; i < circles.size(); ++i) {
        const int sx = quarters[i][0], sy = quarters[i][1];
        rt::send(*circles[i], &UIView::setFrame,
                 CGRectMake(cx + sx * dm, cy + sy * dm, sx * side, sy * side));
    }
}

} // namespace ondaline
