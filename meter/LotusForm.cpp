/*
 * Builds five elements around one centre and, on each run, gives the four outer ones a turn, a
 * scale and a push through the shifter form's turnGrowAndPush, and the fifth a plain scale.
 */
#include "meter/LotusForm.h"

#include "meter/Elements.h"
#include "meter/ShifterForm.h"

namespace ondaline {

void animateLotus(const FormRun& run) {
    const float m = run.level;
    // The push is applied inside the scaled frame, so it is enlarged too: m = 8 gives scale 2 and
    // push 2, and a petal's centre moves 4 points.
    const double angle = static_cast<double>(m / 8), scale = static_cast<double>(m / 4),
                 push = static_cast<double>(m / 4);
    struct Petal {
        std::size_t element;
        int dx, dy; // direction of the push in the petals' common turned frame
    };
    const Petal petals[] = {{0, +1, 0}, {1, -1, 0}, {2, 0, -1}, {3, 0, +1}};
    for (const Petal& p : petals)
        turnGrowAndPush(elementViews[p.element], angle, scale, p.dx * push, p.dy * push);

    const double heart = static_cast<double>(m / 9);
    rt::send(elementViews[4], &UIView::setTransform, CGAffineTransformMakeScale(heart, heart));
}

std::vector<ElementShape> lotusShapes(const FormBuild& build) {
    const double W = build.screen.width, H = build.screen.height;
    // Whole-number halving: a unit of 29 gives 14.
    const std::int32_t c = build.sizeUnit, halfC = build.sizeUnit / 2;
    return {
        {CGRectMake(W / 2, H / 2, c, halfC), halfC, true},
        {CGRectMake(W / 2, H / 2, c, halfC), halfC, true},
        {CGRectMake(W / 2, H / 2, halfC, c), halfC, true},
        {CGRectMake(W / 2, H / 2, halfC, c), halfC, true},
        {CGRectMake(W / 2, H / 2, c, c), halfC, true},
    };
}

std::optional<CGRect> lotusPlacedFrame(Placement placement, std::size_t, CGRect built,
                                       const FormBuild& build) {
    if (placement != Placement::companionPage) return std::nullopt;
    // Only the origin changes, so lying and upright petals keep their own sizes; a width of 320
    // gives x = 480.
    return withOrigin(built, 1.5 * build.screen.width, build.screen.height / 2);
}

} // namespace ondaline
